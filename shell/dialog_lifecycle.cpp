// Construction, start-up and the small window handlers of the dialog.
#include <cstdio>

#include "i18n/translate.h"
#include "res/dialog_template.h"
#include "res/step_pictures.h"
#include "shell/gear_shift_dlg.h"
#include "shell/tick_period.h"

namespace korvex {

// The link listener's two callbacks capture this, so they stay valid only while the dialog stays
// where it was built; the class cannot be copied.
CZentraGearShiftDlg::CZentraGearShiftDlg(const DialogPorts& ports, const DialogOptions& options)
    : m_ports(ports), m_options(options), m_bSkipSeq(options.skipSeq), m_link(ports.clock) {
    // The first callback speaks only when a value was clamped, while the second passes every queue
    // result it is given to NoteQueued.
    m_link.SetListener({[this](Command row, const BuiltCommand& built) {
                            if (!built.clamped) return;
                            const CommandRow& info = CommandRowOf(row);
                            DebugLine("%.*s: a value outside 0..255 was limited to that range\n",
                                      static_cast<int>(info.name.size()), info.name.data());
                        },
                        [this](Command, const BuiltCommand& built, QueueResult result) {
                            NoteQueued(built.reportClass, built.operandCount, result);
                        }});
}

// Whatever ends the dialog, the link (a member) joins its transfer threads
// before the rings go.
CZentraGearShiftDlg::~CZentraGearShiftDlg() = default;

// vsnprintf ends the text with a null inside the 260 bytes, so a line longer than 259 characters
// is cut, not overrun.
void CZentraGearShiftDlg::DebugLine(const char* format, ...) {
    char buffer[260];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_ports.diag.OutputDebugString(buffer);
}

void CZentraGearShiftDlg::SetDpi(unsigned dpiX, unsigned dpiY) {
    m_options.dpiX = dpiX;
    m_options.dpiY = dpiY;
    // DPI factors: multiply first, then divide.
    m_dScaleX = static_cast<double>(dpiX) / 96.0;
    // At 144 DPI the scales are 144 / 96 = 1.5 for x and 144 * 0.985 / 96 = 1.4775 for y. The
    // mouse handlers divide by these same factors, so drawing and input must change together.
    m_dScaleY = static_cast<double>(dpiY) * 0.985 / 96.0;
    m_display.Forget();
}

// Puts the scales, pictures, trace and rings in their starting state before the timers are set. No
// device is looked for here: that is left to the detect timer, first due after 100 ms.
bool CZentraGearShiftDlg::OnInitDialog() {
    SetDpi(m_options.dpiX, m_options.dpiY);

    m_ports.window.SetTitle(std::string(res::kWindowTitle));
    m_ports.controls.Show(res::id::kAnalogMode, false);
    m_ports.controls.SetText(res::id::kStepGroup, N_("Calibration, Test and Fine-tune"));
    m_ports.window.EnlargeStepGroupBox();

    for (std::size_t i = 0; i < m_stepTiles.size(); ++i) {
        m_stepTiles[i] = res::MakeStepPicture(res::kStepPictureIds[i], m_ports.text);
    }
    m_ppTraceMap.Clear();
    m_link.ReleaseRings();

    m_ports.controls.Show(res::id::kCalibrateCount, false);
    m_pDirectInput = m_ports.hid;
    m_shifter.SetFound(false);
    m_ports.timers.SetTimer(kTimerDetect, 100);
    m_ports.timers.SetTimer(kTimerTick, kTickPeriodMs);
    m_ports.controls.SetText(res::id::kSerialGroup, N_("Serial Number"));
    return true;
}

// Passes force as true and repeats the lever's last known position, so a paint needs no new
// report.
void CZentraGearShiftDlg::OnPaint() {
    RefreshDisplay(true, m_calibrator.Lever().X(), m_calibrator.Lever().Y());
    ShowStepTiles();
}

bool CZentraGearShiftDlg::PreTranslateKeyDown(DialogKey key, int focusedControlId) {
    switch (key) {
        case DialogKey::Escape:
            return true;
        case DialogKey::Enter:
            // Enter never presses a default button; in the serial box it only
            // takes the focus away (nothing is ever sent from there).
            if (focusedControlId == res::id::kSerialEdit) m_ports.controls.FocusDialog();
            return true;
        case DialogKey::Other:
            break;
    }
    return false;
}

void CZentraGearShiftDlg::OnDeviceChange() {
    // With a link open, a device change is ignored here; the loss of the device comes through
    // SignalDeviceLost instead.
    if (m_shifter.Device()) return;
    m_ports.timers.KillTimer(kTimerDetect);
    // Each change restarts the wait, so a burst at 0, 200 and 400 ms leads to one search at about
    // 900 ms.
    m_ports.timers.SetTimer(kTimerDetect, 500);
}

void CZentraGearShiftDlg::OnClose() {
    // A repeated close must not tear the link down again.
    if (m_bClosed) return;
    CloseLink();
    m_ppTraceMap.Clear();
    // CloseLink has joined both transfer threads, so the slots are free.
    m_link.ReleaseRings();
    m_ports.timers.KillTimer(kTimerTick);
    m_ports.timers.KillTimer(kTimerDetect);
    m_ports.timers.KillTimer(kTimerLostDevice);
    m_ports.timers.KillTimer(kTimerLinkStart);
    m_ports.timers.KillTimer(kTimerCaptureRestart);
    m_bClosed = true;
}

}  // namespace korvex
