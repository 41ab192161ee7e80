#pragma once
// How the gate test is drawn: a tile per gate (the test itself is
// calibration/gate_test.h).
#include <array>
#include <cstdint>

#include "calibration/gate_test.h"
#include "platform/pixel_surface.h"

namespace korvex::gates {

// Brush of a gate tile. blinkOn is the first half of each second.
Rgb TileBrush(int gate, bool sequential, std::uint32_t buttons,
              const std::array<int, kCount>& lines, int progress, bool blinkOn);

// "1".."7", "R", "-", "+".
const char* TileLabel(int gate);

// Panel position of a tile on the active panel.
struct Place {
    int left, top;
};
Place TilePlace(int gate);

}  // namespace korvex::gates
