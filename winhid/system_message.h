#pragma once
// A Windows error code in words, for diagnostics and failure messages.
#include <string>

namespace korvex::winhid {

// FormatMessage's text without its trailing full stop and line end, or
// "error N" when Windows has none.
std::string SystemMessage(unsigned long error);

}  // namespace korvex::winhid
