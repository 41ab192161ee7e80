// The sequential calibration: the lever's travel is measured until it rests
// in the middle, then the boundaries are stored.
#include <cstdio>

#include "calibration/calibrator.h"

namespace korvex {

void Calibrator::SequentialCapture(int x, int y, CalibratorHost& host) {
    // Minimum above maximum: the travel is measured afresh from this report.
    if (m_seqTravel.Min() > m_seqTravel.Max()) {
        m_seqPushes.Restart(y);
    } else {
        m_seqPushes.See(y);
    }
    const auto out = m_seqTravel.Take(x, y, host.Now(), m_values.SeqBound()[0] != 0);
    if (!out.calibrated) return;
    const SequentialTravel& t = m_seqTravel;
    char line[96];
    std::snprintf(line, sizeof line, "min:%d, middle:%d, max:%d (Da=%d, Db=%d)\n", t.Min(), t.Y(),
                  t.Max(), t.Y() - t.Min(), t.Max() - t.Y());
    host.Do(effect::Diagnostic{line});
    m_values.SetSeqBound(out.bounds);
    m_steps.SetTestProgress(8);
    host.Do(effect::StoreSequential{});
}

}  // namespace korvex
