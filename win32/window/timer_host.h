#pragma once
// The dialog's timers as window timers (SetTimer on the dialog's window):
// each due timer comes as WM_TIMER through the message loop, on the
// user-interface thread. A start asked for from another thread is posted to
// the window and made there.
#include <cstdint>
#include <map>

#include "platform/timers.h"

struct HWND__;

namespace korvex::win32 {

// The message PostSetTimer posts: wParam the id, lParam the period.
constexpr unsigned kPostSetTimerMessage = 0x8000 /* WM_APP */ + 1;

class Win32TimerHost final : public TimerHost {
public:
    explicit Win32TimerHost(HWND__* window) : m_window(window) {}
    void SetTimer(int id, std::uint32_t periodMs) override;
    void KillTimer(int id) override;
    // Any thread.
    void PostSetTimer(int id, std::uint32_t periodMs) override;

    // The period of a running timer, 0 when stopped.
    std::uint32_t Period(int id) const;

private:
    HWND__* m_window;
    std::map<int, std::uint32_t> m_running;
};

}  // namespace korvex::win32
