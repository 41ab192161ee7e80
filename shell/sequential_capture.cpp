// The sequential calibration: the lever's travel is measured until it rests
// in the middle, then the boundaries are stored.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SequentialCapture(int x, int y) {
    // Minimum above maximum: the travel is measured afresh from this report.
    if (m_calibrator.SeqTravel().Min() > m_calibrator.SeqTravel().Max()) {
        m_calibrator.SeqPushes().Restart(y);
    } else {
        m_calibrator.SeqPushes().See(y);
    }
    const auto out = m_calibrator.SeqTravel().Take(x, y, m_ports.clock.TimeGetTime(),
                                                   m_calibrator.Values().SeqBound()[0] != 0);
    if (!out.calibrated) return;
    const SequentialTravel& t = m_calibrator.SeqTravel();
    DebugLine("min:%d, middle:%d, max:%d (Da=%d, Db=%d)\n", t.Min(), t.Y(), t.Max(),
              t.Y() - t.Min(), t.Max() - t.Y());
    m_calibrator.Values().SetSeqBound(out.bounds);
    m_calibrator.Steps().SetTestProgress(8);
    StoreSequentialCalibration();
}

}  // namespace korvex
