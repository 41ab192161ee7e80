// The sequential calibration: the lever's travel is measured until it rests
// in the middle, then the boundaries are stored.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SequentialCapture(int x, int y) {
    // Minimum above maximum: the travel is measured afresh from this report.
    if (m_seqTravel.Min() > m_seqTravel.Max()) {
        m_seqPushes.Restart(y);
    } else {
        m_seqPushes.See(y);
    }
    const auto out =
        m_seqTravel.Take(x, y, m_ports.clock.TimeGetTime(), m_values.SeqBound()[0] != 0);
    if (!out.calibrated) return;
    const SequentialTravel& t = m_seqTravel;
    DebugLine("min:%d, middle:%d, max:%d (Da=%d, Db=%d)\n", t.Min(), t.Y(), t.Max(),
              t.Y() - t.Min(), t.Max() - t.Y());
    m_values.SetSeqBound(out.bounds);
    m_steps.SetTestProgress(8);
    StoreSequentialCalibration();
}

}  // namespace korvex
