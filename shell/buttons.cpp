// The Adjust, ReTest, Apply and Analog Mode handlers. Adjust and ReTest act
// on their current caption, which the step evaluation sets.
#include <cctype>
#include <string>
#include <string_view>

#include "link/calibration_order.h"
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
    const std::string caption = Caption(m_ports.controls, res::id::kAdjust);
    m_tuneEditor.DropEdits();

    if (EqualsIgnoringCase(caption, "adjust")) {
        // Calibrate the current mode again from nothing.
        m_steps.SetAdjust(false);
        m_sampler.SetSamples(0);
        BeginCalibrationRun();
        m_sampler.ResetUpdates();
        m_values.ForgetMeasured();
        m_seqTravel.Restart();
        ResetTestProgress();
        if (SequentialMode()) m_ppTraceMap.Clear();
        m_pass.Reset();
        SetSource(SequentialMode(), CalibrationSource::None);
        return;
    }

    // "Skip": take the calibration the shifter has stored and go on testing.
    // A capture restart still due for the program's own intensity would
    // throw the stored values away: the live gain restore replaces it.
    m_ports.timers.KillTimer(kTimerCaptureRestart);
    m_steps.SetAdjust(true);
    m_sampler.SetSamples(8);
    LoadStoredCalibration();
    m_steps.RestartTest(SequentialMode());
    // Nothing is written: the shifter keeps what it holds.
    SetSource(SequentialMode(), CalibrationSource::AsHeld);
}

void CZentraGearShiftDlg::OnReTest() {
    const std::string caption = Caption(m_ports.controls, res::id::kReTest);

    if (EqualsIgnoringCase(caption, "retest")) {
        m_tuneEditor.DropEdits();
        m_steps.RestartTest(SequentialMode());
        return;
    }

    // "Skip": count the test of the current mode as passed.
    m_steps.PassTest(SequentialMode());
}

void CZentraGearShiftDlg::OnApply() {
    m_steps.SetAdjust(false);
    m_tuneEditor.MarkSaved();
    // The lines are stored: none stays highlighted as if still being moved.
    m_tuneEditor.Select(-1);

    // The sequential fine-tune goes first when both modes are at theirs.
    if (SeqStep() == STEP_SEQ_FINE_TUNE) {
        ApplySequentialFineTune();
    } else if (H8Step() == STEP_H8_FINE_TUNE) {
        m_values.SetCalib(DeviceFromTune(m_values.Tune()));
        ApplyH8FineTune();
    }
}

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
