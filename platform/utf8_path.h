#pragma once
// File names travel through the program as UTF-8 text. On Windows a narrow
// string given to std::filesystem or a stream is read in the ANSI code page,
// so names are turned into paths (and back) here.
#include <filesystem>
#include <string>
#include <string_view>

namespace korvex {

inline std::filesystem::path PathFromUtf8(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace korvex
