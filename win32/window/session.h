#pragma once
// The dialog on the Win32 ports: the Win32 window as its controls and
// client area, window timers, a monotonic clock, text through GDI.
// Everything here runs on the user-interface thread; the link's reader and
// writer reach it only through TimerHost::PostSetTimer.
#include <functional>
#include <memory>
#include <string>

#include "link/calibration_backups.h"
#include "platform/diagnostics.h"
#include "platform/game_view.h"
#include "platform/hid_host.h"
#include "platform/steady_clock.h"
#include "shell/gear_shift_dlg.h"
#include "win32/window/bug_report_key.h"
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
    // What games see of the linked shifter (the box after the Test step);
    // null: nothing.
    GameViewSource* games = nullptr;
    // Writes the window's bug report (Ctrl+Shift+B) to a file (UTF-8), from
    // the dialog and its controls: empty when written, else why not. Empty:
    // the key writes none.
    std::function<std::string(const std::string& file, CZentraGearShiftDlg& dlg,
                              Controls& controls)>
        writeBugReport;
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
    // Ctrl+Shift+B, when the options gave a writer; else null.
    BugReportKey* BugReport() { return m_bugReport.get(); }

    // Runs one timer event or one device-change notification on the dialog.
    void DeliverTimer(int id);
    void NotifyDeviceChange();

private:
    SteadyClock m_steadyClock;
    TranslatedGdiText m_text;
    std::unique_ptr<ShifterWindow> m_window;
    std::unique_ptr<Win32TimerHost> m_timers;
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;
    std::unique_ptr<BugReportKey> m_bugReport;
};

}  // namespace korvex::win32
