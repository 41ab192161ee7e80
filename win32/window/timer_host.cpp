#include "win32/window/timer_host.h"

#include "platform/windows_api_win32.h"

namespace korvex::win32 {

void Win32TimerHost::SetTimer(int id, std::uint32_t periodMs) {
    // SetTimer with the id of a running timer restarts it with the new period.
    // Windows makes a period of 0 into its shortest.
    if (::SetTimer(m_window, static_cast<UINT_PTR>(id), periodMs, nullptr)) {
        m_running[id] = periodMs;
    }
}

void Win32TimerHost::KillTimer(int id) {
    if (m_running.erase(id)) ::KillTimer(m_window, static_cast<UINT_PTR>(id));
}

void Win32TimerHost::PostSetTimer(int id, std::uint32_t periodMs) {
    PostMessageW(m_window, kPostSetTimerMessage, static_cast<WPARAM>(id),
                 static_cast<LPARAM>(periodMs));
}

std::uint32_t Win32TimerHost::Period(int id) const {
    const auto it = m_running.find(id);
    return it == m_running.end() ? 0 : it->second;
}

}  // namespace korvex::win32
