#pragma once
// The gate test: each gate of the mode must be entered twice, in index order,
// while it is the gate under test. Gates 0..6 are gears 1..7, 7 reverse, 8
// minus and 9 plus.
#include <array>
#include <cstdint>

namespace korvex::gates {

constexpr int kCount = 10;

// One step of the test on the gate word of this call and of the previous
// one: only a rising edge of the gate under test counts; two counts pass it
// and move the test on. A progress outside 0..9 counts nothing.
void Step(int& progress, std::array<int, kCount>& lines, std::uint32_t buttons,
          std::uint32_t prevButtons);

}  // namespace korvex::gates
