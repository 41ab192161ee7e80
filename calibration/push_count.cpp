/*
 * Latches the end the lever is out toward, so a push counts once: 149 counts as minus, and only
 * 119 to 137 clears the latch.
 */
#include "calibration/push_count.h"

#include <cstdlib>

namespace korvex {

int PushCount::OutToward(int y) {
    if (y - kCentre > kOut) return kMinus;
    if (kCentre - y > kOut) return kPlus;
    return -1;
}

void PushCount::Restart(int y) {
    m_out = OutToward(y);
    m_pushes = {};
}

void PushCount::See(int y) {
    if (m_out < 0) {
        m_out = OutToward(y);
        if (m_out >= 0) ++m_pushes[m_out];
        return;
    }
    if (std::abs(y - kCentre) < kBack) m_out = -1;
}

}  // namespace korvex
