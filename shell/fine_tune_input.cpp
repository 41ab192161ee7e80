// The mouse and the keys in the fine-tune steps, handed to the line editor.
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

// Every handler below passes both sets of lines; the step from ActiveTuneStep tells the editor
// which mode is being tuned.
TuneLines CZentraGearShiftDlg::EditedLines() {
    return TuneLines{m_calibrator.Values().EditTune(), m_calibrator.Values().EditSeqBound()};
}

// Window pixels are divided by the scales to give map positions, and the cast drops the fraction.
// At 144 DPI, the point (300, 300) becomes 300 / 1.5 = 200 and 300 / 1.4775 = 203.
void CZentraGearShiftDlg::OnMouseMove(unsigned flags, int x, int y) {
    const auto out = m_calibrator.TuneEditor().MouseMove(
        ActiveTuneStep(m_calibrator.Steps().Word()), (flags & kMouseLeftButton) != 0,
        static_cast<int>(x / m_dScaleX), static_cast<int>(y / m_dScaleY), EditedLines());
    for (int i = 0; i < out.handCursors; ++i) m_ports.window.SetHandCursor();
    // The label of the dragged line follows it now, not at the next display
    // call.
    if (out.moved) ShowCalibrationLabels();
}

void CZentraGearShiftDlg::OnLButtonDown(unsigned flags, int x, int y) {
    (void)flags;
    m_calibrator.TuneEditor().ButtonDown(ActiveTuneStep(m_calibrator.Steps().Word()),
                                         static_cast<int>(x / m_dScaleX),
                                         static_cast<int>(y / m_dScaleY), EditedLines());
}

// The release is scaled exactly as the press and the move are, so the editor compares positions in
// one coordinate system.
void CZentraGearShiftDlg::OnLButtonUp(unsigned flags, int x, int y) {
    (void)flags;
    const auto out = m_calibrator.TuneEditor().ButtonUp(
        ActiveTuneStep(m_calibrator.Steps().Word()), static_cast<int>(x / m_dScaleX),
        static_cast<int>(y / m_dScaleY), EditedLines());
    for (int i = 0; i < out.handCursors; ++i) m_ports.window.SetHandCursor();
}

// Needs no pointer position: the editor applies its limit rules to the working lines of the
// current step.
void CZentraGearShiftDlg::ApplyTuneLimits() {
    m_calibrator.TuneEditor().ApplyLimits(ActiveTuneStep(m_calibrator.Steps().Word()),
                                          EditedLines());
}

// The editor decides what a key does to the lines; only pressing Apply is carried out here, as
// that needs the dialog's controls.
bool CZentraGearShiftDlg::OnTuneKey(TuneKey key, bool shift) {
    switch (m_calibrator.TuneEditor().Key(ActiveTuneStep(m_calibrator.Steps().Word()), key, shift,
                                          EditedLines())) {
        case FineTuneEditor::KeyOutcome::NotTaken:
            return false;
        case FineTuneEditor::KeyOutcome::Taken:
            return true;
        case FineTuneEditor::KeyOutcome::PressApply:
            // Enter presses Apply, and only when Apply could be clicked.
            if (m_ports.controls.IsEnabled(res::id::kApply)) OnButtonClicked(res::id::kApply);
            // Enter counts as taken even while Apply is disabled, so it does not go on to another
            // control.
            return true;
    }
    return true;
}

}  // namespace korvex
