// H8 calibration sampling on the zone fit of this display call.
#include "shell/gear_shift_dlg.h"

namespace korvex {

// Hands the sampler the current zone fit on each active display call, stores the calibration when
// it asks for that, and reports the placed zones while no sample is held.
void CZentraGearShiftDlg::SampleH8Calibration() {
    const auto out = m_calibrator.Sampler().Sample(
        m_calibrator.Zones().Fitted(), m_calibrator.Zones().Zones(), m_ports.clock.TimeGetTime(),
        SequentialMode(), m_calibrator.Values().EditCalib(), m_calibrator.Values().EditTune());
    if (out.store) StoreH8Calibration();
    if (!SequentialMode() && H8Step() == STEP_H8_CALIBRATION &&
        m_calibrator.Sampler().Samples() == 0) {
        int placed = 0;
        // A radius of 0 marks a zone not placed: radii 9, 0, 7 count as 2.
        for (const GEAR_ZONE& z : m_calibrator.Zones().Zones()) placed += z.nRadius != 0;
        m_calibrator.Pass().SeeZones(placed);
    }
}

}  // namespace korvex
