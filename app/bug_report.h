#pragma once
// --bug-report FILE: one plain text file a user can attach to a bug report.
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/link_recording.h"
#include "cli/safe_write.h"

namespace korvex::app {

// Writes the report (through a temporary file, renamed at the end) and
// returns the exit status: 0 written, 1 the write failed, 2 refused (a path
// that can hold no file).
// The shifter is found as the terminal actions find it (--simulate,
// --device); with --record the last minute of that recording goes into the
// report too.
int RunBugReport(const CommandLine& cl, LinkRecording& linkRecording, const char* version);

// True when record names a regular file that holds something: a recording
// made before (by the window, say), which the report attaches as it is,
// without recording into it. Any other name given with --bug-report records
// the report's own links into it.
bool AttachesRecordingMadeBefore(const std::string& record);

// What the window knows of its shifter, for its bug report.
struct WindowFacts {
    std::string path;  // empty: no shifter found yet
    bool linked = false;
    std::uint16_t productId = 0;
    std::string serial;
    int firmware = -1;  // major << 8 | minor; -1: not read yet
    bool sequential = false;
    // What games see: the game nodes and the last Test step's gate table,
    // in English; empty: no game view was opened.
    std::string games;
};

// The bug report the window writes (it holds the shifter, so it tells what
// it read of it instead of running --list and --dump), with the last minute
// of the recording, if record names one, else of kept (what the window kept
// of its link in memory, a recording), and the diagnostic lines given.
// Refused, with why, when file is the recording or the replayed recording
// (replay), which it would replace.
cli::WriteResult WriteWindowBugReport(const std::string& file, const WindowFacts& facts,
                                      const std::string& record, const std::string& replay,
                                      const std::string& kept, const std::string& diagnostics,
                                      const char* version);

}  // namespace korvex::app
