/*
 * Turns a reported position into the button word by comparing it with the stored limits, and keeps
 * no state between calls. Sequential mode looks at Y alone; otherwise X picks the row and Y the
 * gear.
 */
#include "simulated_shifter/gate_rule.h"

namespace korvex::sim {
namespace {

constexpr std::uint16_t Bit(int gate) { return static_cast<std::uint16_t>(1u << gate); }

// Gate indices: 0..6 gears 1..7, 7 reverse, 8 minus, 9 plus.
constexpr int kGear1 = 0, kGear2 = 1, kGear3 = 2, kGear4 = 3, kGear5 = 4, kGear6 = 5, kGear7 = 6;
constexpr int kReverse = 7, kMinus = 8, kPlus = 9;
constexpr std::uint16_t kSequentialSwitch = 0x400;

}  // namespace

std::uint16_t GateButtons(int x, int y, const std::array<std::uint8_t, 8>& h8,
                          const std::array<std::uint8_t, 2>& sequential, bool sequentialMode) {
    if (sequentialMode) {
        std::uint16_t bits = kSequentialSwitch;
        // Separate tests: with down at 100 and up at 150, a Y of 120 sets both bits.
        if (y > sequential[0]) bits |= Bit(kMinus);
        if (y < sequential[1]) bits |= Bit(kPlus);
        return bits;
    }
    const int oddLimit = h8[0], evenLimit = h8[1];
    const int b13 = h8[2], b35 = h8[3], b57 = h8[4];
    const int b24 = h8[5], b46 = h8[6], b6R = h8[7];
    if (x <= evenLimit) {
        // Boundaries must rise from 6-R to 2-4 for each gear to be reachable. A Y equal to a
        // boundary belongs to the higher side.
        if (y < b6R) return Bit(kReverse);
        if (y < b46) return Bit(kGear6);
        if (y < b24) return Bit(kGear4);
        return Bit(kGear2);
    }
    if (x >= oddLimit) {
        if (y < b57) return Bit(kGear7);
        if (y < b35) return Bit(kGear5);
        if (y < b13) return Bit(kGear3);
        return Bit(kGear1);
    }
    return 0;
}

}  // namespace korvex::sim
