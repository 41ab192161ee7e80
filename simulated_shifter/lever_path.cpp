/*
 * Moves a simulated lever along straight legs and computes its place from the clock alone, so
 * nothing has to be stepped between queries. Start fixes the end time of each leg, At interpolates
 * within the leg that covers the asked time, and Moving compares with the last end. GateRoute is
 * independent of the class and yields a point list of the form that Start takes.
 */
#include "simulated_shifter/lever_path.h"

#include <cmath>

namespace korvex::sim {
namespace {

// Closer than this counts as the same place (positions are axis units).
constexpr double kSame = 0.5;

double Distance(LeverPoint a, LeverPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

LeverPoint Lerp(LeverPoint a, LeverPoint b, double f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

}  // namespace

LeverPoint LeverPath::At(std::uint32_t now) const {
    // The difference is taken unsigned and then read as signed, which survives a clock wrap: a
    // start at 0xFFFFFFFB and a now of 5 give 10 ms.
    const auto elapsed = static_cast<std::int32_t>(now - m_startTime);
    if (m_legs.empty() || elapsed <= 0) return m_start;
    const double t = elapsed;
    LeverPoint from = m_start;
    double beginMs = 0.0;
    for (const auto& leg : m_legs) {
        // The strict comparison passes over legs of no length, which end when they begin.
        if (t < leg.endMs) {
            const double span = leg.endMs - beginMs;
            return span > 0.0 ? Lerp(from, leg.to, (t - beginMs) / span) : leg.to;
        }
        from = leg.to;
        beginMs = leg.endMs;
    }
    return m_legs.back().to;
}

bool LeverPath::Moving(std::uint32_t now) const {
    if (m_legs.empty()) return false;
    const auto elapsed = static_cast<std::int32_t>(now - m_startTime);
    return elapsed >= 0 && elapsed < m_legs.back().endMs;
}

void LeverPath::Start(std::uint32_t now, const std::vector<LeverPoint>& through, std::uint32_t ms) {
    // Must be read before the fields below change, since At depends on them; this lets a new move
    // take over in mid-leg without a jump.
    const LeverPoint here = At(now);
    m_start = here;
    m_startTime = now;
    m_legs.clear();

    double total = 0.0;
    LeverPoint from = here;
    for (const auto& p : through) {
        total += Distance(from, p);
        from = p;
    }
    if (through.empty()) return;
    if (total <= 0.0 || ms == 0) {
        // A jump (or no way to go): the lever is there at once.
        m_start = through.back();
        return;
    }
    double covered = 0.0;
    from = here;
    for (const auto& p : through) {
        covered += Distance(from, p);
        // End times are cumulative: legs of 30 and 10 units in 400 ms end at 300 and 400.
        m_legs.push_back({p, static_cast<double>(ms) * covered / total});
        from = p;
    }
    m_legs.back().endMs = ms;  // no rounding left over at the end
}

// With the lane at 128, going from (200, 50) to (60, 220) passes (128, 50) and (128, 220) before
// the target.
std::vector<LeverPoint> GateRoute(LeverPoint from, LeverPoint target, double laneX) {
    const bool sameSlotY = std::fabs(from.y - target.y) < kSame;
    const double fromSide = from.x - laneX;
    const double targetSide = target.x - laneX;
    const bool fromOnLane = std::fabs(fromSide) < kSame;
    const bool targetOnLane = std::fabs(targetSide) < kSame;
    const bool sameSide = fromOnLane || targetOnLane || (fromSide > 0) == (targetSide > 0);
    if (sameSlotY && sameSide) return {target};

    std::vector<LeverPoint> route;
    // Drops a point less than half a unit from the one before it, so the route has no tiny legs.
    auto add = [&route, from](LeverPoint p) {
        const LeverPoint last = route.empty() ? from : route.back();
        if (Distance(last, p) >= kSame) route.push_back(p);
    };
    if (!fromOnLane) add({laneX, from.y});
    if (!targetOnLane) add({laneX, target.y});
    // The route always ends exactly on the target.
    if (!route.empty() && Distance(route.back(), target) < kSame) route.pop_back();
    route.push_back(target);
    return route;
}

}  // namespace korvex::sim
