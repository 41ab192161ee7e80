// H8 calibration sampling on the zone fit of this display call.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SampleH8Calibration() {
    const auto out =
        m_sampler.Sample(m_zoneFit.Fitted(), m_zoneFit.Zones(), m_ports.clock.TimeGetTime(),
                         SequentialMode(), m_values.EditCalib(), m_values.EditTune());
    if (out.store) StoreH8Calibration();
    if (!SequentialMode() && H8Step() == STEP_H8_CALIBRATION && m_sampler.Samples() == 0) {
        int placed = 0;
        for (const GEAR_ZONE& z : m_zoneFit.Zones()) placed += z.nRadius != 0;
        m_pass.SeeZones(placed);
    }
}

}  // namespace korvex
