#include "app/console_win32.h"

#include <cstdio>

#include "platform/windows_api_win32.h"

namespace korvex::win32 {

namespace {

bool HasStream(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void SetUpConsole() {
    // Standard streams redirected to files or pipes stay as they are; a
    // program without any takes its parent's console, if it has one.
    if (!HasStream(STD_OUTPUT_HANDLE) && !HasStream(STD_ERROR_HANDLE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        std::freopen("CONIN$", "r", stdin);
    }
    // The program's texts are UTF-8; the console shows them so.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

}  // namespace korvex::win32
