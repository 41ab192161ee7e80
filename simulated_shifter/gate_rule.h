#pragma once
// Which gate a reported position engages, read from the stored calibration
// the same way the program's map overlay reads its regions.
#include <array>
#include <cstdint>

namespace korvex::sim {

// Button word (bits 0..9 gates, bit 10 the sequential mode switch) for a
// reported X, Y. h8 is the stored block in device order (odd limit, even
// limit, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R); sequential is (down, up).
//
// H8: X <= even limit is the even row (R, 6, 4, 2 from small Y up), else
// X >= odd limit the odd row (7, 5, 3, 1), in between no gate. Sequential:
// minus (bit 8) while Y > down, plus (bit 9) while Y < up.
std::uint16_t GateButtons(int x, int y, const std::array<std::uint8_t, 8>& h8,
                          const std::array<std::uint8_t, 2>& sequential, bool sequentialMode);

}  // namespace korvex::sim
