/*
 * Asks Windows for an error code's text and trims its end, falling back to the number when nothing
 * is left.
 */
#include "winhid/system_message.h"

#include <windows.h>

namespace korvex::winhid {

std::string SystemMessage(unsigned long error) {
    char buf[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, buf, sizeof buf, nullptr);
    // n is 0 when the call fails, so text then starts empty.
    std::string text(buf, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                             text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace korvex::winhid
