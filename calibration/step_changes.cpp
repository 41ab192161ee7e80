// The step word's changes: each one shows the step pictures it chose.
#include "calibration/calibrator.h"
#include "calibration/step_word.h"

namespace korvex {

namespace {
// Without a shifter no change holds: the word is cleared and nothing shown.
template <typename Change>
Effects Changed(StepState& steps, const LeverState& lever, bool shifterFound, Change change) {
    if (!shifterFound) {
        steps.Clear();
        return {};
    }
    change();
    return {effect::ShowSteps{steps.Word(), lever.Buttons()}};
}
}  // namespace

Effects Calibrator::OnSerialNumber(bool blank, bool shifterFound) {
    return Changed(m_steps, m_lever, shifterFound, [&] {
        m_steps.SetSerialState(blank ? SERIAL_STATE_BLANK : SERIAL_STATE_PRESENT);
    });
}

Effects Calibrator::SetStepSeq(std::uint8_t step, bool shifterFound) {
    return Changed(m_steps, m_lever, shifterFound, [&] { m_steps.SetSeq(step); });
}

Effects Calibrator::SetStepH8(std::uint8_t step, bool shifterFound) {
    return Changed(m_steps, m_lever, shifterFound, [&] { m_steps.SetH8(step); });
}

}  // namespace korvex
