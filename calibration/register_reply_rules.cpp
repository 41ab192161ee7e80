// The calibration blocks read back from the shifter.
#include "calibration/calibrator.h"
#include "link/calibration_order.h"

namespace korvex {

void Calibrator::OnRegisterReply(const RegisterReply& reply, const StoredSet& said) {
    switch (reply.kind) {
        case ReplyKind::H8Calibration:
            // Only a read the user asked for (Skip) may replace the values.
            if (!m_steps.Adjust()) return;
            m_values.SetCalib(said.h8);
            m_values.SetTune(TuneFromDevice(m_values.Calib()));
            return;
        case ReplyKind::SeqCalibration:
            m_values.SetSeqBound(said.sequential);
            return;
        default:
            return;
    }
}

}  // namespace korvex
