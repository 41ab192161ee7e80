/*
 * Asks Windows for the wording of an error code and strips line ends, spaces and full stops from
 * its end; without any text the result is the number, as in "error 1234".
 */
#include "platform/system_error_text_win32.h"

#include "platform/wide_text_win32.h"
#include "platform/windows_api_win32.h"

namespace korvex::win32 {

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    // FormatMessageW allocated this buffer; message already holds its own copy.
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "error " + std::to_string(code);
    return Utf8FromWide(message);
}

}  // namespace korvex::win32
