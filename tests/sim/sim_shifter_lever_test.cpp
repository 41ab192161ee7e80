// The lever's motion: straight moves and routes through the H gate.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "simulated_shifter/lever_path.h"
#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

constexpr double kLaneX = 128.0;

// Every slot's Y in the default gate.
bool InASlot(LeverPoint p) {
    for (double y : {40.0, 90.0, 140.0, 190.0}) {
        if (std::fabs(p.y - y) < 1e-6) return true;
    }
    return false;
}
bool OnTheLane(LeverPoint p) { return std::fabs(p.x - kLaneX) < 1e-6; }

class LeverTest : public ShifterTest {};

// Samples a gate-to-gate move every ms: a real lever is always in a slot or
// on the neutral lane, and gets from one row to the other only over the lane.
TEST_F(LeverTest, GateMovesStayInsideTheGate) {
    const char* gates[] = {"1", "2", "3", "4", "5", "6", "7", "R", "N"};
    Make();
    for (const char* from : gates) {
        for (const char* to : gates) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            ASSERT_TRUE(shifter->MoveLeverToGate(from, 0));
            ASSERT_TRUE(shifter->MoveLeverToGate(to, 300));
            const LeverPoint start = shifter->LeverPosition();
            double lastSide = start.x - kLaneX;
            bool crossedLane = false;
            for (int t = 0; t <= 300; ++t) {
                const LeverPoint p = shifter->LeverPosition();
                ASSERT_TRUE(InASlot(p) || OnTheLane(p)) << "at " << t << ": " << p.x << "," << p.y;
                const double side = p.x - kLaneX;
                if (OnTheLane(p)) {
                    crossedLane = true;
                } else {
                    if (side * lastSide < 0) {
                        ASSERT_TRUE(crossedLane) << "jumped rows at " << t;
                    }
                    lastSide = side;
                    crossedLane = false;
                }
                clock.Advance(1);
            }
            const LeverPoint end = shifter->LeverPosition();
            const LeverPoint target = *shifter->GatePosition(to);
            EXPECT_EQ(end.x, target.x);
            EXPECT_EQ(end.y, target.y);
        }
    }
}

TEST_F(LeverTest, TheTimeIsSharedByLength) {
    Make();
    ASSERT_TRUE(shifter->MoveLeverToGate("1", 0));  // (200, 190)
    // To "7" (200, 40): 72 out, 150 along the lane, 72 in: 294 units in 294 ms.
    ASSERT_TRUE(shifter->MoveLeverToGate("7", 294));
    clock.Advance(36);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().x, 164);
    clock.Advance(36);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().x, 128);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().y, 190);
    clock.Advance(75);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().y, 115);
    clock.Advance(75 + 72);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().x, 200);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().y, 40);
}

TEST_F(LeverTest, AMoveStartsWhereTheLeverIsNow) {
    Make();
    shifter->MoveLeverTo({228, 115}, 100);
    clock.Advance(50);
    shifter->MoveLeverTo({78, 115}, 100);  // turned round at 178
    clock.Advance(50);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().x, 128);
}

TEST_F(LeverTest, SequentialMovesRunAlongTheOneSlot) {
    ShifterConfig config = QuietConfig();
    config.sequentialMode = true;
    Make(config);
    ASSERT_TRUE(shifter->MoveLeverToGate("-", 200));
    for (int t = 0; t <= 200; t += 10) {
        EXPECT_EQ(shifter->LeverPosition().x, 128);
        clock.Advance(10);
    }
    EXPECT_EQ(shifter->LeverPosition().y, 200);
    ASSERT_TRUE(shifter->MoveLeverToGate("+", 100));
    clock.Advance(50);
    EXPECT_DOUBLE_EQ(shifter->LeverPosition().y, 128);
}

TEST_F(LeverTest, BadTargetsDoNotMoveTheLever) {
    Make();
    EXPECT_FALSE(shifter->MoveLeverToGate("8", 100));
    EXPECT_FALSE(shifter->MoveLeverToGate("", 100));
    shifter->MoveLeverTo({NAN, 10}, 100);
    shifter->MoveLeverTo({10, INFINITY}, 100);
    clock.Advance(100);
    EXPECT_EQ(shifter->LeverPosition().x, 128);
    EXPECT_EQ(shifter->LeverPosition().y, 115);
    // Out of range is clamped to the axis.
    shifter->MoveLeverTo({-40, 300}, 0);
    EXPECT_EQ(shifter->LeverPosition().x, 0);
    EXPECT_EQ(shifter->LeverPosition().y, 255);
}

TEST(GateRouteTest, LegsOfTheRoute) {
    struct Case {
        LeverPoint from, target;
        std::vector<LeverPoint> route;
    };
    const Case cases[] = {
        // Across to the other row at the same height: out, along nothing, in.
        {{200, 190}, {56, 190}, {{128, 190}, {56, 190}}},
        // Same slot: straight.
        {{160, 190}, {200, 190}, {{200, 190}}},
        // From the lane: along it, then in.
        {{128, 115}, {56, 40}, {{128, 40}, {56, 40}}},
        // Into neutral: out, then along.
        {{56, 40}, {128, 115}, {{128, 40}, {128, 115}}},
        // From the middle of nowhere (a straight move left the lever there).
        {{90, 100}, {200, 140}, {{128, 100}, {128, 140}, {200, 140}}},
    };
    for (const auto& c : cases) {
        const auto route = GateRoute(c.from, c.target, kLaneX);
        ASSERT_EQ(route.size(), c.route.size()) << c.from.x << "," << c.from.y;
        for (std::size_t i = 0; i < route.size(); ++i) {
            EXPECT_EQ(route[i].x, c.route[i].x);
            EXPECT_EQ(route[i].y, c.route[i].y);
        }
    }
}

}  // namespace
}  // namespace korvex::sim::testing
