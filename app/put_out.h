#pragma once
// Text for standard output, checked.
#include <string>

namespace korvex::app {

// Writes text to standard output and flushes it; a write that fails (a full
// disk, a closed pipe) is status 1 with a message on standard error, not a
// silent 0.
int PutOut(const std::string& text);

}  // namespace korvex::app
