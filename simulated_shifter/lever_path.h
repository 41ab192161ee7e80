#pragma once
// The lever's motion: a polyline walked at constant speed, timed on the
// shifter's clock, plus the route a lever must take through the H gate.
#include <cstdint>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {

class LeverPath {
public:
    explicit LeverPath(LeverPoint rest) : m_start(rest) {}

    // Position at a clock time. Times before the current move began give its
    // starting point, times after its end the final point (clock wrap safe).
    LeverPoint At(std::uint32_t now) const;

    // Starts a new move at now from the current position through the given
    // points, taking ms in all; each leg gets its share of ms by length.
    void Start(std::uint32_t now, const std::vector<LeverPoint>& through, std::uint32_t ms);

    // True while a move is under way at now.
    bool Moving(std::uint32_t now) const;

private:
    struct Leg {
        LeverPoint to;
        double endMs;  // offset from m_startTime
    };
    LeverPoint m_start;
    std::uint32_t m_startTime = 0;
    std::vector<Leg> m_legs;
};

// The points a lever passes on its way from `from` to a gate at `target`
// when the neutral lane runs along X = laneX and every slot runs across it
// at its gate's Y: out of the current slot to the lane, along the lane, into
// the target's slot. A target in the slot the lever is already in (same Y,
// same side of the lane) is reached directly. The last point is the target.
std::vector<LeverPoint> GateRoute(LeverPoint from, LeverPoint target, double laneX);

}  // namespace korvex::sim
