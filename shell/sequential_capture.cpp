// Measures the sequential boundaries from the lever's travel and its rest
// position between the two ends.
#include <cstdlib>

#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
constexpr int kEndBand = 15;       // units from an end that count as "near it"
constexpr int kRestTolerance = 2;  // movement that still counts as resting
constexpr std::uint32_t kRestMs = 2000;
}  // namespace

void CZentraGearShiftDlg::SequentialCapture(int x, int y) {
    // Minimum above maximum: the capture started over since the last report.
    if (m_nSeqMin > m_nSeqMax) {
        m_seqPushes.Restart(y);
    } else {
        m_seqPushes.See(y);
    }
    if (y < m_nSeqMin) m_nSeqMin = y;
    if (y > m_nSeqMax) m_nSeqMax = y;
    m_nSeqY = y;
    const std::uint32_t now = m_ports.clock.TimeGetTime();

    const bool inMiddle = y - m_nSeqMin > kEndBand && m_nSeqMax - y > kEndBand;
    const bool moved =
        std::abs(x - m_nSeqRestX) > kRestTolerance || std::abs(y - m_nSeqRestY) > kRestTolerance;
    if (moved && inMiddle && m_nSeqBound[0] == 0) {
        m_nSeqRestX = x;
        m_nSeqRestY = y;
        m_dwSeqRestTime = now;
    }
    // Anywhere outside the middle band (exactly kEndBand from an end
    // included) restarts the rest time. Otherwise a lever sitting exactly on
    // the band's edge, where no rest position is taken, would let the two
    // seconds run out and calibrate from a rest position taken elsewhere or
    // never taken at all.
    if (!inMiddle) m_dwSeqRestTime = now;

    // Time since the rest, so the two seconds hold across the clock's wrap.
    if (now - m_dwSeqRestTime > kRestMs && m_nSeqBound[0] == 0) {
        DebugLine("min:%d, middle:%d, max:%d (Da=%d, Db=%d)\n", m_nSeqMin, m_nSeqY, m_nSeqMax,
                  m_nSeqY - m_nSeqMin, m_nSeqMax - m_nSeqY);
        // Each boundary lies 40 % of the way from its end toward the rest.
        m_nSeqBound[0] = m_nSeqMax + (m_nSeqRestY - m_nSeqMax) * 40 / 100;
        m_nSeqBound[1] = m_nSeqMin + (m_nSeqRestY - m_nSeqMin) * 40 / 100;
        m_nTestProgress = 8;
        StoreSequentialCalibration();
    }
}

}  // namespace korvex
