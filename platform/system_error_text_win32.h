#pragma once
// The text of a Windows error code, as the system words it (UTF-8).
#include <string>

namespace korvex::win32 {

std::string SystemErrorText(unsigned long code);

}  // namespace korvex::win32
