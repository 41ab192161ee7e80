#pragma once
// Fine-tune lines moved but not applied when the shifter was unplugged, kept
// for the same shifter (same serial number) linked again in this run.
#include <array>
#include <cstdint>

namespace korvex {

struct KeptLines {
    std::uint32_t serial = 0;
    bool sequential = false;        // the two sequential boundaries, else the H8 lines
    std::array<int, 8> tune{};      // H8, tune order
    std::array<int, 2> seqBound{};  // down, up
};

}  // namespace korvex
