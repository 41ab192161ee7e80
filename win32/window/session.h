#pragma once
// The dialog on the Win32 ports: the Win32 window as its controls and
// client area, window timers, a monotonic clock, text through GDI.
// Everything here runs on the user-interface thread; the link's reader and
// writer reach it only through TimerHost::PostSetTimer.
#include <memory>

#include "link/calibration_backups.h"
#include "platform/diagnostics.h"
#include "platform/hid_host.h"
#include "platform/steady_clock.h"
#include "shell/gear_shift_dlg.h"
#include "win32/window/shifter_window.h"
#include "win32/window/timer_host.h"
#include "win32/window/translated_text.h"

namespace korvex::win32 {

struct SessionOptions {
    bool skipSeq = false;
    unsigned dpiX = 96;  // the layout's DPI
    unsigned dpiY = 96;
    int extraWidth = 0;  // room beside the dialog (the lever pad)
    // Where the shifter's values are kept before the window overwrites them.
    CalibrationBackups* backups = nullptr;
};

class Session {
public:
    // host may be null (no shifter is ever found). clock replaces the real
    // one when given.
    Session(HidHost* host, Diagnostics& diag, const SessionOptions& options,
            Clock* clock = nullptr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ShifterWindow& Window() { return *m_window; }
    CZentraGearShiftDlg& Dialog() { return *m_dlg; }
    Win32TimerHost& Timers() { return *m_timers; }

    // Runs one timer event or one device-change notification on the dialog.
    void DeliverTimer(int id);
    void NotifyDeviceChange();

private:
    SteadyClock m_steadyClock;
    TranslatedGdiText m_text;
    std::unique_ptr<ShifterWindow> m_window;
    std::unique_ptr<Win32TimerHost> m_timers;
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;
};

}  // namespace korvex::win32
