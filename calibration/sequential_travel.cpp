// Measures the sequential boundaries from the lever's travel and its rest
// position between the two ends.
#include "calibration/sequential_travel.h"

#include <cstdlib>

namespace korvex {

namespace {
constexpr int kEndBand = 15;       // units from an end that count as "near it"
constexpr int kRestTolerance = 2;  // movement that still counts as resting
constexpr std::uint32_t kRestMs = 2000;
}  // namespace

SequentialTravel::Outcome SequentialTravel::Take(int x, int y, std::uint32_t now,
                                                 bool boundsKnown) {
    if (y < m_nSeqMin) m_nSeqMin = y;
    if (y > m_nSeqMax) m_nSeqMax = y;
    m_nSeqY = y;

    const bool inMiddle = y - m_nSeqMin > kEndBand && m_nSeqMax - y > kEndBand;
    const bool moved =
        std::abs(x - m_nSeqRestX) > kRestTolerance || std::abs(y - m_nSeqRestY) > kRestTolerance;
    if (moved && inMiddle && !boundsKnown) {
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

    Outcome out;
    // Time since the rest, so the two seconds hold across the clock's wrap.
    if (now - m_dwSeqRestTime > kRestMs && !boundsKnown) {
        out.calibrated = true;
        // Each boundary lies 40 % of the way from its end toward the rest.
        out.bounds[0] = m_nSeqMax + (m_nSeqRestY - m_nSeqMax) * 40 / 100;
        out.bounds[1] = m_nSeqMin + (m_nSeqRestY - m_nSeqMin) * 40 / 100;
    }
    return out;
}

}  // namespace korvex
