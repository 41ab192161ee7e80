/*
 * Advances the gate test on rising edges of the gate word, and gives each tile its brush, label
 * and place by gate index.
 */
#include "display/gate_test.h"

#include "display/palette.h"

namespace korvex::gates {

void Step(int& progress, std::array<int, kCount>& lines, std::uint32_t buttons,
          std::uint32_t prevButtons) {
    const int t = progress;
    if (t < 0 || t >= kCount) return;
    const std::uint32_t bit = 1u << t;
    // A gate held down counts once; a negative count keeps the gate from counting at all.
    if ((buttons & bit) != 0 && (prevButtons & bit) == 0 && lines[t] >= 0) {
        if (++lines[t] == 2) ++progress;
    }
}

Rgb TileBrush(int gate, bool sequential, std::uint32_t buttons,
              const std::array<int, kCount>& lines, int progress, bool blinkOn) {
    const bool engaged = (buttons >> gate) & 1u;
    if (lines[gate] >= 2) return engaged ? palette::kPassedEngaged : palette::kDone;
    // Passed gates returned above, so they keep their colours in either mode.
    const bool otherMode = sequential ? gate < 8 : gate >= 8;
    if (otherMode) return engaged ? palette::kIdle : palette::kOtherModeOff;
    if (gate == progress && blinkOn) return engaged ? palette::kPendingEngaged : palette::kAwaiting;
    return engaged ? palette::kPendingEngaged : palette::kPendingOff;
}

const char* TileLabel(int gate) {
    static const char* const kLabels[kCount] = {"1", "2", "3", "4", "5", "6", "7", "R", "-", "+"};
    return kLabels[gate];
}

Place TilePlace(int gate) {
    // Gates fill columns of two: gate 5 lands at left 310 + 2 * 64 = 438, top 40 + 64 = 104.
    if (gate < 8) return {310 + (gate / 2) * 64, 40 + (gate % 2) * 64};
    return {310 + (gate - 8) * 64, 168};
}

}  // namespace korvex::gates
