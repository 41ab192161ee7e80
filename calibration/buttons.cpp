// The calibration's buttons: Adjust, ReTest and their Skip, and Apply.
#include "calibration/calibrator.h"
#include "calibration/step_word.h"
#include "link/calibration_order.h"

namespace korvex {

Effects Calibrator::OnButton(CalibratorButton button) {
    const bool sequential = SequentialMode();
    switch (button) {
        case CalibratorButton::Adjust: {
            m_tuneEditor.DropEdits();
            RestartFacts facts;
            facts.sequential = sequential;
            return RestartRun(RestartReason::Adjust, facts);
        }
        case CalibratorButton::SkipCalibration:
            m_tuneEditor.DropEdits();
            m_steps.SetAdjust(true);
            m_sampler.SetSamples(8);
            m_steps.RestartTest(sequential);
            // Nothing is written: the shifter keeps what it holds.
            m_source[sequential ? 1 : 0] = CalibrationSource::AsHeld;
            return {effect::LoadStored{}};
        case CalibratorButton::ReTest:
            m_tuneEditor.DropEdits();
            m_steps.RestartTest(sequential);
            return {};
        case CalibratorButton::SkipTest:
            m_steps.PassTest(sequential);
            return {};
        case CalibratorButton::Apply:
            m_steps.SetAdjust(false);
            m_tuneEditor.MarkSaved();
            // The lines are stored: none stays highlighted as if still moved.
            m_tuneEditor.Select(-1);
            // The sequential fine-tune goes first when both modes are at theirs.
            if (m_steps.SeqStep() == STEP_SEQ_FINE_TUNE) return {effect::StoreFineTune{true}};
            if (m_steps.H8Step() == STEP_H8_FINE_TUNE) {
                m_values.SetCalib(DeviceFromTune(m_values.Tune()));
                return {effect::StoreFineTune{false}};
            }
            return {};
    }
    return {};
}

}  // namespace korvex
