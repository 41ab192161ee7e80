// The decisions of one display call: the gear-zone search and the H8
// sampling on its fit.
#include "calibration/calibrator.h"
#include "calibration/step_word.h"

namespace korvex {

Effects Calibrator::OnFrame(const zones::VisitedBits& visited, int candidates,
                            CalibratorHost& host) {
    // The fit runs before the sampling, so SampleH8 works on the zones and values of this call.
    if (!SequentialMode()) FitZones(visited, candidates, host);
    return SampleH8(host);
}

void Calibrator::FitZones(const zones::VisitedBits& visited, int candidates, CalibratorHost& host) {
    m_zoneFit.Fit(
        visited, [&host] { return host.Now(); }, candidates);
}

Effects Calibrator::SampleH8(CalibratorHost& host) {
    Effects effects;
    // Called in sequential mode too: Sample then stores nothing but still stamps a time that is
    // zero.
    const auto out = m_sampler.Sample(m_zoneFit.Fitted(), m_zoneFit.Zones(), host.Now(),
                                      SequentialMode(), m_values.EditCalib(), m_values.EditTune());
    if (out.store) effects.push_back(effect::StoreH8{});
    // Sample has run by now, so a fit it just took has raised the count above zero and its zones
    // are not passed to SeeZones.
    if (!SequentialMode() && m_steps.H8Step() == STEP_H8_CALIBRATION && m_sampler.Samples() == 0) {
        int placed = 0;
        for (const GEAR_ZONE& z : m_zoneFit.Zones()) placed += z.nRadius != 0;
        m_pass.SeeZones(placed);
    }
    return effects;
}

}  // namespace korvex
