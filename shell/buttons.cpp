// The Adjust, ReTest, Apply and Analog Mode handlers. Adjust and ReTest act
// on their current caption, which the step evaluation sets: the caption
// tells the calibrator which of the two buttons a click was.
#include <cctype>
#include <string>
#include <string_view>

#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
// Caption of a button as a 260-character buffer would hold it.
std::string Caption(Controls& controls, int id) {
    std::string text = controls.GetText(id);
    if (text.size() > 259) text.resize(259);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

void CZentraGearShiftDlg::OnAdjust() {
    // "Skip" takes the calibration the shifter has stored and goes on testing.
    const bool skip = !EqualsIgnoringCase(Caption(m_ports.controls, res::id::kAdjust), "adjust");
    // A capture restart still due for the program's own intensity would throw
    // the stored values away: the Skip's live gain restore replaces it.
    if (skip) m_ports.timers.KillTimer(kTimerCaptureRestart);
    Apply(
        m_calibrator.OnButton(skip ? CalibratorButton::SkipCalibration : CalibratorButton::Adjust));
}

void CZentraGearShiftDlg::OnReTest() {
    // "Skip" counts the test of the current mode as passed.
    Apply(m_calibrator.OnButton(
        EqualsIgnoringCase(Caption(m_ports.controls, res::id::kReTest), "retest")
            ? CalibratorButton::ReTest
            : CalibratorButton::SkipTest));
}

void CZentraGearShiftDlg::OnApply() { Apply(m_calibrator.OnButton(CalibratorButton::Apply)); }

void CZentraGearShiftDlg::OnAnalogMode() {
    SetAnalogMode(m_ports.controls.GetCheck(res::id::kAnalogMode));
}

bool CZentraGearShiftDlg::OnButtonClicked(int id) {
    switch (id) {
        case res::id::kReadRegisters:
            OnReadRegisters();
            return true;
        case res::id::kAdjust:
            OnAdjust();
            return true;
        case res::id::kReTest:
            OnReTest();
            return true;
        case res::id::kApply:
            OnApply();
            return true;
        case res::id::kAnalogMode:
            OnAnalogMode();
            return true;
        default:
            return false;
    }
}

}  // namespace korvex
