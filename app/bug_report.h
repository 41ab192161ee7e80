#pragma once
// --bug-report FILE: one plain text file a user can attach to a bug report.
#include <string>

#include "app/command_line.h"
#include "app/link_recording.h"

namespace korvex::app {

// Writes the report (through a temporary file, renamed at the end) and
// returns the exit status: 0 written, 2 the file could not be written.
// The shifter is found as the terminal actions find it (--simulate,
// --device); with --record its last minute goes into the report too.
int RunBugReport(const CommandLine& cl, LinkRecording& linkRecording, const char* version);

// The lines of a recording whose time is within the last minute of its last
// link, after that link's header (the whole text when it holds no report).
std::string LastMinuteOfRecording(const std::string& text);

}  // namespace korvex::app
