/*
 * Advances the gate test by edge detection: a held gate counts once, and a gate whose line is
 * negative never counts.
 */
#include "calibration/gate_test.h"

namespace korvex::gates {

void Step(int& progress, std::array<int, kCount>& lines, std::uint32_t buttons,
          std::uint32_t prevButtons) {
    const int t = progress;
    if (t < 0 || t >= kCount) return;
    const std::uint32_t bit = 1u << t;
    if ((buttons & bit) != 0 && (prevButtons & bit) == 0 && lines[t] >= 0) {
        if (++lines[t] == 2) ++progress;
    }
}

}  // namespace korvex::gates
