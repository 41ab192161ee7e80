// The mouse and the keys in the fine-tune steps, handed to the line editor.
#include "calibration/calibrator.h"

namespace korvex {

Effects Calibrator::OnTuneMouse(TuneMouse what, bool leftHeld, int xs, int ys) {
    const TuneStep step = ActiveTuneStep(m_steps.Word());
    FineTuneEditor::MouseOutcome out;
    switch (what) {
        case TuneMouse::Move:
            out = m_tuneEditor.MouseMove(step, leftHeld, xs, ys, EditedLines());
            break;
        case TuneMouse::Down:
            m_tuneEditor.ButtonDown(step, xs, ys, EditedLines());
            break;
        case TuneMouse::Up:
            out = m_tuneEditor.ButtonUp(step, xs, ys, EditedLines());
            break;
    }
    Effects effects(static_cast<std::size_t>(out.handCursors), effect::HandCursor{});
    // The label of the dragged line follows it now, not at the next display
    // call.
    if (out.moved) effects.push_back(effect::LabelsChanged{});
    return effects;
}

Calibrator::TuneKeyOutcome Calibrator::OnTuneKey(TuneKey key, bool shift) {
    switch (m_tuneEditor.Key(ActiveTuneStep(m_steps.Word()), key, shift, EditedLines())) {
        case FineTuneEditor::KeyOutcome::NotTaken:
            return {false, {}};
        case FineTuneEditor::KeyOutcome::Taken:
            return {true, {}};
        case FineTuneEditor::KeyOutcome::PressApply:
            return {true, {effect::PressApply{}}};
    }
    return {true, {}};
}

void Calibrator::ApplyTuneLimits() {
    m_tuneEditor.ApplyLimits(ActiveTuneStep(m_steps.Word()), EditedLines());
}

}  // namespace korvex
