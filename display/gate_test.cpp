/*
 * Picks a gate tile's colour from test progress and button state, and its position from the gate
 * index.
 */
#include "display/gate_test.h"

#include "display/palette.h"
#include "games/game_gate_check.h"

namespace korvex::gates {

Rgb TileBrush(int gate, bool sequential, std::uint32_t buttons,
              const std::array<int, kCount>& lines, int progress, bool blinkOn) {
    const bool engaged = (buttons >> gate) & 1u;
    // Tested before the mode, so a gate with two lines keeps its done colours in either mode.
    if (lines[gate] >= 2) return engaged ? palette::kPassedEngaged : palette::kDone;
    const bool otherMode = sequential ? gate < 8 : gate >= 8;
    if (otherMode) return engaged ? palette::kIdle : palette::kOtherModeOff;
    if (gate == progress && blinkOn) return engaged ? palette::kPendingEngaged : palette::kAwaiting;
    return engaged ? palette::kPendingEngaged : palette::kPendingOff;
}

const char* TileLabel(int gate) { return GateLabel(gate); }

Place TilePlace(int gate) {
    // Even gates sit above odd ones: gate 5 gives {438, 104}.
    if (gate < 8) return {310 + (gate / 2) * 64, 40 + (gate % 2) * 64};
    return {310 + (gate - 8) * 64, 168};
}

}  // namespace korvex::gates
