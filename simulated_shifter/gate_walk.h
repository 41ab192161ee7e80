#pragma once
// A simulated lever walked through every gate of its mode and back to
// neutral between them, spread over a given time: what a user does during
// --games-see, for a shifter that has no user.
#include <cstdint>
#include <memory>

#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {

class GateWalk {
public:
    GateWalk(std::shared_ptr<SimulatedShifter> shifter, std::uint32_t totalMs);
    // Moves the lever on as the time since the walk began says; call often.
    void At(std::uint32_t elapsedMs);

private:
    std::shared_ptr<SimulatedShifter> m_shifter;
    std::uint32_t m_totalMs;
    int m_done = 0;  // moves begun (into a gate, back to neutral, ...)
};

}  // namespace korvex::sim
