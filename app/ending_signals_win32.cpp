// Ctrl+C, Ctrl+Break and the console's close as SIGINT, SIGHUP do on Linux.
// Windows runs a console handler on a thread of its own; for a close, log-off
// or shut-down it ends the process once the handler returns, so the handler
// waits there (within the few seconds Windows allows) for the link's close.
#include <atomic>

#include "app/ending_signals.h"
#include "platform/windows_api_win32.h"
#include "session/interruption.h"

namespace korvex::app {

namespace {

std::atomic<DWORD> g_event{0};  // the console event that asked; 0 none yet
std::atomic<bool> g_installed{false};
HANDLE g_closed = nullptr;  // set once the action has closed its link

// Below the 5 s Windows gives a handler of a close event.
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    DWORD none = 0;
    if (!g_event.compare_exchange_strong(none, event + 1)) {
        // A second Ctrl+C or Ctrl+Break ends the program at once.
        return FALSE;
    }
    session::RequestInterruption();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    if (g_closed) WaitForSingleObject(g_closed, kCloseWaitMs);
    return TRUE;
}

}  // namespace

EndingSignals::EndingSignals() {
    if (!g_closed) g_closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_closed) ResetEvent(g_closed);
    g_installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

EndingSignals::~EndingSignals() {
    if (g_installed.exchange(false)) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    if (g_closed) SetEvent(g_closed);
}

void EndingSignals::EndAsAsked() {
    const DWORD asked = g_event.load();
    if (asked == 0) return;
    // The status a program ended by Ctrl+C gives on Windows, as 130 (128 +
    // SIGINT) is on Linux.
    std::fflush(nullptr);
    ExitProcess(asked - 1 == CTRL_C_EVENT || asked - 1 == CTRL_BREAK_EVENT
                    ? static_cast<UINT>(STATUS_CONTROL_C_EXIT)
                    : 1u);
}

}  // namespace korvex::app
