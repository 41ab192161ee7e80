#pragma once
#include <array>
#include <cstdint>

namespace korvex {

// Resource ids of the three step pictures, top first, for a step state word
// (byte 1 sequential step, byte 2 H8 step) and a button word (bit 10 set:
// sequential mode). Only the step byte of the current mode is consulted; a
// step not reached yet shows the blank picture.
std::array<int, 3> ChooseStepPictures(std::uint32_t stepStates, int buttons);

}  // namespace korvex
