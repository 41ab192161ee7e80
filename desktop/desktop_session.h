#pragma once
// The dialog on desktop ports: the Qt window as its controls and client
// area, Qt timers, a monotonic clock, text through Qt. Everything here runs
// on the user-interface thread; the link's reader and writer reach it only
// through TimerHost::PostSetTimer.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/layout_scale.h"
#include "desktop/qt_ports.h"
#include "desktop/shifter_window.h"
#include "desktop/translated_text_renderer.h"
#include "link/calibration_backups.h"
#include "platform/diagnostics.h"
#include "platform/hid_host.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::qtwin {

struct SessionOptions {
    bool skipSeq = false;
    unsigned dpiX = 96;  // effective DPI of the screen at (0,0)
    unsigned dpiY = 96;
    double pixelRatio = 1.0;  // device pixels per window coordinate
    // Where the shifter's values are kept before the window overwrites
    // them; none: nothing is kept (and the restore control is not shown).
    CalibrationBackups* backups = nullptr;
    // Where the shifter's game nodes are found; none: no game node is looked
    // for (and the window shows nothing of them).
    GameViewSource* games = nullptr;
};

// The effective DPI the dialog is laid out for: the screen holding the
// point (0,0), else the primary screen; 96 when there is none.
void ScreenDpi(unsigned& dpiX, unsigned& dpiY);
// Device pixels per window coordinate of that screen (2 on a 200 % desktop).
double ScreenPixelRatio();

class DesktopSession {
public:
    // host may be null (no shifter is ever found). clock and timers replace
    // the real ones when given (tests drive them by hand).
    DesktopSession(HidHost* host, Diagnostics& diag, const SessionOptions& options,
                   Clock* clock = nullptr, TimerHost* timers = nullptr);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    ShifterWindow& Window() { return *m_window; }
    CZentraGearShiftDlg& Dialog() { return *m_dlg; }

    // Runs one timer event or one device-change notification on the dialog.
    void DeliverTimer(int id);
    void NotifyDeviceChange();

private:
    SteadyClock m_steadyClock;
    TranslatedTextRenderer m_text;  // the drawn texts in the user's language
    std::unique_ptr<ShifterWindow> m_window;
    std::unique_ptr<QtTimerHost> m_qtTimers;
    std::unique_ptr<CZentraGearShiftDlg> m_dlg;
};

}  // namespace korvex::qtwin
