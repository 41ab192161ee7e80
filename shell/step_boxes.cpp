// The step rules of a display call: which step each mode is at, what the
// step boxes say, the captions of Adjust and ReTest, and one step of the
// gate test.
#include "display/gate_test.h"
#include "display/panel.h"
#include "i18n/translate.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

using panel::Look;
using panel::StepBox;
using panel::StepRow;

// The step is worked out afresh on each call from the calibration values and the test progress. A
// nonzero first sequential bound counts as calibrated, so zeroing it leads back to the calibration
// step at the next call.
void CZentraGearShiftDlg::SequentialSteps(panel::PanelPainter& p) {
    Controls& c = m_ports.controls;
    if (m_calibrator.Values().SeqBound()[0] != 0) {
        StepBox(p, StepRow::Calibration, Look::Done, N_("CALIBRATE OK"));
        // Gates 8 and 9 are - and +, so a progress of 10 means both are passed, while 8 or 9 keeps
        // the test step.
        if (m_calibrator.Steps().TestProgress() > 9) {
            StepBox(p, StepRow::Test, Look::Done, N_("Test +/- OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
            SetStepSeq(STEP_SEQ_FINE_TUNE);
        } else {
            StepBox(p, StepRow::Test, Look::Awaiting, N_("Test +/-"));
            c.SetText(res::id::kReTest, N_("Skip"));
            SetStepSeq(STEP_SEQ_TEST);
        }
        UpdateLabel(res::id::kAdjust, N_("Adjust"));
    } else {
        SetStepSeq(STEP_SEQ_CALIBRATION);
        StepBox(p, StepRow::Calibration, Look::Awaiting, N_("Calibrate && wait"));
        StepBox(p, StepRow::Test, Look::Idle, N_("Test +/-"));
        c.SetText(res::id::kReTest, N_("Skip"));
        UpdateLabel(res::id::kAdjust, N_("Skip"));
    }
}

void CZentraGearShiftDlg::H8Steps(panel::PanelPainter& p) {
    Controls& c = m_ports.controls;
    if (m_calibrator.Sampler().Samples() == 8) {
        StepBox(p, StepRow::Calibration, Look::Done, N_("CALIBRATE OK"));
        if (H8Step() == 0) {
            // The step sequence is elsewhere (still in the sequential steps):
            // the H8 gates count as done and there is nothing to retest.
            StepBox(p, StepRow::Test, Look::Idle, "");
            c.Enable(res::id::kReTest, false);
            // Moves the gate test past gates 0 to 7 to the first sequential gate. A progress of 8
            // or more stays as it is, so a sequential gate already passed is not asked for again.
            if (m_calibrator.Steps().TestProgress() < 8) m_calibrator.Steps().SetTestProgress(8);
        } else if (m_calibrator.Steps().TestProgress() > 7) {
            StepBox(p, StepRow::Test, Look::Done, N_("Test H8 - OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
            SetStepH8(STEP_H8_FINE_TUNE);
        } else {
            StepBox(p, StepRow::Test, Look::Awaiting, N_("Test H8"));
            SetStepH8(STEP_H8_TEST);
        }
        UpdateLabel(res::id::kAdjust, N_("Adjust"));
    } else {
        UpdateLabel(res::id::kAdjust, N_("Skip"));
        SetStepH8(STEP_H8_CALIBRATION);
        StepBox(p, StepRow::Calibration, Look::Awaiting, N_("Calibrate..."));
        // Progress can already be past the H8 gates while samples are short: with 5 samples and
        // progress 8 the test stays shown as done.
        if (m_calibrator.Steps().TestProgress() > 7) {
            StepBox(p, StepRow::Test, Look::Done, N_("Test H8 - OK"));
            c.SetText(res::id::kReTest, N_("ReTest"));
        } else {
            StepBox(p, StepRow::Test, Look::Idle, N_("Test H8"));
            c.SetText(res::id::kReTest, N_("Skip"));
        }
    }
}

void CZentraGearShiftDlg::StepBoxes(panel::PanelPainter& p) {
    panel::FineTuneBox(p, View());
    // Read before the step functions below set the step, so Apply follows a step entered in this
    // call only at the next one.
    const bool fineTuneStep = H8Step() >= STEP_H8_FINE_TUNE || SeqStep() >= STEP_SEQ_FINE_TUNE;
    m_ports.controls.Enable(res::id::kApply, fineTuneStep && m_calibrator.TuneEditor().Edited());

    if (SequentialMode()) {
        SequentialSteps(p);
    } else {
        H8Steps(p);
    }
}

void CZentraGearShiftDlg::GateTiles(panel::PanelPainter& p) {
    // Painted before the gate step, so the tiles show the progress as it stood before this call's
    // buttons counted.
    panel::GateTiles(p, View(), m_ports.clock);
    const auto buttons = static_cast<std::uint32_t>(m_calibrator.Lever().Buttons());
    m_calibrator.Steps().GateStep(buttons, m_dwPrevButtons);
    // Stored only after GateStep has compared the two states; stored earlier, both would be equal
    // and no change of gear could show.
    m_dwPrevButtons = buttons;
}

}  // namespace korvex
