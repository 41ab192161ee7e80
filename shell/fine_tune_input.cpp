// The mouse and the keys in the fine-tune steps, handed to the line editor.
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

TuneLines CZentraGearShiftDlg::EditedLines() {
    return TuneLines{m_values.EditTune(), m_values.EditSeqBound()};
}

void CZentraGearShiftDlg::OnMouseMove(unsigned flags, int x, int y) {
    const auto out = m_tuneEditor.MouseMove(
        ActiveTuneStep(m_steps.Word()), (flags & kMouseLeftButton) != 0,
        static_cast<int>(x / m_dScaleX), static_cast<int>(y / m_dScaleY), EditedLines());
    for (int i = 0; i < out.handCursors; ++i) m_ports.window.SetHandCursor();
    // The label of the dragged line follows it now, not at the next display
    // call.
    if (out.moved) ShowCalibrationLabels();
}

void CZentraGearShiftDlg::OnLButtonDown(unsigned flags, int x, int y) {
    (void)flags;
    m_tuneEditor.ButtonDown(ActiveTuneStep(m_steps.Word()), static_cast<int>(x / m_dScaleX),
                            static_cast<int>(y / m_dScaleY), EditedLines());
}

void CZentraGearShiftDlg::OnLButtonUp(unsigned flags, int x, int y) {
    (void)flags;
    const auto out =
        m_tuneEditor.ButtonUp(ActiveTuneStep(m_steps.Word()), static_cast<int>(x / m_dScaleX),
                              static_cast<int>(y / m_dScaleY), EditedLines());
    for (int i = 0; i < out.handCursors; ++i) m_ports.window.SetHandCursor();
}

void CZentraGearShiftDlg::ApplyTuneLimits() {
    m_tuneEditor.ApplyLimits(ActiveTuneStep(m_steps.Word()), EditedLines());
}

bool CZentraGearShiftDlg::OnTuneKey(TuneKey key, bool shift) {
    switch (m_tuneEditor.Key(ActiveTuneStep(m_steps.Word()), key, shift, EditedLines())) {
        case FineTuneEditor::KeyOutcome::NotTaken:
            return false;
        case FineTuneEditor::KeyOutcome::Taken:
            return true;
        case FineTuneEditor::KeyOutcome::PressApply:
            // Enter presses Apply, and only when Apply could be clicked.
            if (m_ports.controls.IsEnabled(res::id::kApply)) OnButtonClicked(res::id::kApply);
            return true;
    }
    return true;
}

}  // namespace korvex
