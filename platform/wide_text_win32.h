#pragma once
// UTF-8 inside the program, UTF-16 at the Windows calls.
#include <string>
#include <string_view>

namespace korvex::win32 {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace korvex::win32
