/*
 * Converts text between UTF-8 and UTF-16 with two calls each way: the first measures, the second
 * fills a string of just that size. A conversion that reports no length gives an empty string.
 */
#include "platform/wide_text_win32.h"

#include "platform/windows_api_win32.h"

namespace korvex::win32 {

std::wstring WideFromUtf8(std::string_view text) {
    // The Windows call fails on a length of 0, so empty text returns early.
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    }
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                            nullptr, nullptr);
    }
    return utf8;
}

}  // namespace korvex::win32
