#pragma once
// The recording's file opened for writing, locked against a second
// korvex-tool: one file per platform (flock here, a sharing mode on Windows).
#include <cstdio>
#include <string>

namespace korvex::recording {

struct OpenedRecording {
    std::FILE* file = nullptr;  // emptied and ready; null on failure
    bool busy = false;          // another program is writing it: left whole
    std::string reason;         // why it could not be opened otherwise
};

// Opened without emptying it first, so that a recording another korvex-tool
// is still writing is left whole. A device or a FIFO (a recording streamed
// into another program) is neither locked nor emptied.
OpenedRecording OpenRecordingFile(const std::string& path);

}  // namespace korvex::recording
