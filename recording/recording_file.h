#pragma once
// The recording's file opened for writing, locked against a second
// korvex-tool: one file per platform (flock here, a sharing mode on Windows).
#include <cstdio>
#include <string>

namespace korvex::recording {

struct OpenedRecording {
    std::FILE* file = nullptr;  // emptied and ready; null on failure
    bool busy = false;          // another program is writing it: left whole
    bool notAFile = false;      // a device, FIFO or socket: never recorded into
    std::string reason;         // why it could not be opened otherwise
};

// Opened without emptying it first, so that a recording another korvex-tool
// is still writing is left whole. Only a regular file is recorded into: a
// device, FIFO or socket is refused, and the open never waits for a reader.
OpenedRecording OpenRecordingFile(const std::string& path);

}  // namespace korvex::recording
