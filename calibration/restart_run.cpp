// Starting a calibration run over: what each reason drops and keeps, in one
// place.
#include "calibration/calibrator.h"
#include "calibration/step_word.h"

namespace korvex {

Effects Calibrator::BeginRun() {
    m_zoneFit.ClearZones();
    return {effect::StartMapRun{}};
}

Effects Calibrator::RestartRun(RestartReason reason, const RestartFacts& facts) {
    Effects out;
    const auto begin = [&] {
        for (Effect& e : BeginRun()) out.push_back(e);
    };
    // What every reason drops: the sampler's updates and the sequential travel.
    m_sampler.ResetUpdates();
    m_seqTravel.Restart();
    switch (reason) {
        case RestartReason::ModeChange:
            // The new mode starts from its calibration, at the product's
            // default intensity, with nothing measured or taken.
            m_steps.Clear();
            if (facts.shifterFound) {
                if (facts.sequential) {
                    m_steps.SetSeq(STEP_SEQ_CALIBRATION);
                } else {
                    m_steps.SetH8(STEP_H8_CALIBRATION);
                }
                out.push_back(effect::ShowSteps{m_steps.Word(), m_lever.Buttons()});
            }
            m_steps.ResetTestProgress();
            out.push_back(effect::SetIntensity{facts.defaultIntensity});
            m_tuneEditor.Reset();
            m_values.ForgetMeasured();
            m_sampler.SetSamples(0);
            begin();
            m_pass.Reset();
            m_source = {};
            break;
        case RestartReason::GainSettled:
            // The map goes with the gain it was drawn at, the zones with it;
            // the test goes on, and values taken by Skip stay: also once an
            // Apply has stopped taking calibration replies (an Apply right
            // after the Skip's own live gain restore was seen).
            out.push_back(effect::ClearMap{});
            m_zoneFit.ClearZones();
            m_pass.GainChanged();
            if (!m_steps.Adjust() && SourceOf(SequentialMode()) != CalibrationSource::AsHeld) {
                m_values.ForgetMeasured();
                m_sampler.SetSamples(0);
            }
            break;
        case RestartReason::Adjust:
            m_steps.SetAdjust(false);
            m_sampler.SetSamples(0);
            begin();
            m_values.ForgetMeasured();
            m_steps.ResetTestProgress();
            // The sequential map shows only the travel just measured.
            if (facts.sequential) out.push_back(effect::ClearMap{});
            m_pass.Reset();
            m_source[facts.sequential ? 1 : 0] = CalibrationSource::None;
            break;
        case RestartReason::CaptureRestart:
            // What was measured before the intensity change no longer fits
            // the shifter's new response.
            m_intensity.SetIntensityTime(facts.now);
            m_sampler.SetSamples(0);
            m_values.ForgetMeasured();
            begin();
            m_steps.ResetTestProgress();
            m_pass.GainChanged();
            break;
    }
    return out;
}

}  // namespace korvex
