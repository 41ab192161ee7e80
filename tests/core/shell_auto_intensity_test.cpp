// Auto-intensity: how far the intensity drops near and at the axis ends, and
// how long status reports are skipped afterwards.
#include <gtest/gtest.h>

#include <ostream>

#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// Checks in two tables how a joystick position near or at an axis end lowers the intensity, and
// when status reports are accepted again. The first suite calls AutoIntensity directly and looks
// at the new value, the one report sent, the capture restart timer and the time stamp. The second
// goes through Handle with a whole status report and then moves the fixture's time up to the exact
// millisecond at which reports count again. Both run for the main product and for the alternative
// one, whose steps and report layout differ.
struct IntensityCase {
    const char* name;
    bool alternative;
    int before;
    int x, y;
    int after;       // -1: no change and nothing sent
    bool heldAhead;  // the time stamp lies 750 ms ahead
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const IntensityCase& c, std::ostream* os) { *os << c.name; }

class AutoIntensityTest : public ShellFixture,
                          public ::testing::WithParamInterface<IntensityCase> {};

TEST_P(AutoIntensityTest, Lowers) {
    const IntensityCase& c = GetParam();
    if (c.alternative) Alternative();
    D().Intensity().SetIntensity(c.before);
    // An old stamp, so that a stamp of the present time or of 750 ms ahead can only come from the
    // call below.
    D().Intensity().SetIntensityTime(Now() - 5000);

    D().AutoIntensity(c.x, c.y);

    auto out = TakeOutput();
    if (c.after < 0) {
        EXPECT_EQ(D().Intensity().Intensity(), c.before);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(timers.Running(kTimerCaptureRestart));
        return;
    }
    EXPECT_EQ(D().Intensity().Intensity(), c.after);
    ASSERT_EQ(out.size(), 1u) << "SetIntensity runs even when nothing is left to lower";
    EXPECT_TRUE(timers.Running(kTimerCaptureRestart));
    if (c.alternative) {
        // The alternative product's report carries the new intensity in the byte after its class;
        // for the main product only the class is checked.
        EXPECT_EQ(out[0][1], 12);
        EXPECT_EQ(out[0][2], c.after);
    } else {
        EXPECT_EQ(out[0][1], 8);
    }
    EXPECT_EQ(D().Intensity().IntensityTime(), c.heldAhead ? Now() + 750 : Now());
}

// The main product loses 1 near an end and 2 at one, never going below 0. The alternative's step
// depends on the present value instead: 200 loses 32, 140 loses 16, 100 loses 4, 60 loses 2 and 40
// loses 1, whether near or at the end. The position decides only the time stamp there. When one
// axis is at its end and the other near, the "at" rule wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoIntensityTest,
    ::testing::Values(IntensityCase{"InsideTheRange", false, 44, 5, 250, -1, false},
                      IntensityCase{"InsideTheRangeOtherCorner", false, 44, 250, 5, -1, false},
                      IntensityCase{"NearAnEndX", false, 44, 3, 128, 43, true},
                      IntensityCase{"NearAnEndY", false, 44, 128, 251, 43, true},
                      IntensityCase{"NearBothEnds", false, 44, 1, 254, 43, true},
                      IntensityCase{"AtAnEndX", false, 44, 0, 128, 42, false},
                      IntensityCase{"AtAnEndY", false, 44, 128, 255, 42, false},
                      IntensityCase{"AtOneNearTheOther", false, 44, 0, 2, 42, false},
                      IntensityCase{"AtAnEndClampsAtZero", false, 1, 0, 128, 0, false},
                      IntensityCase{"ZeroStaysZero", false, 0, 3, 128, 0, true},
                      IntensityCase{"AltAbove160", true, 200, 3, 128, 168, true},
                      IntensityCase{"AltAbove128", true, 140, 3, 128, 124, true},
                      IntensityCase{"AltAt100", true, 100, 3, 128, 96, true},
                      IntensityCase{"AltAt60", true, 60, 3, 128, 58, true},
                      IntensityCase{"AltAt40", true, 40, 3, 128, 39, true},
                      IntensityCase{"AltAtAnEndSameStep", true, 200, 0, 128, 168, false},
                      IntensityCase{"AltAtAnEndLow", true, 40, 255, 128, 39, false},
                      IntensityCase{"AltLowAtBothEnds", true, 2, 0, 0, 1, false}),
    [](const auto& p) { return std::string(p.param.name); });

// After a change the reports stay skipped until the skip window has passed
// after the capture restart, which re-stamps the time 300 ms after the change.
struct ResumeCase {
    bool alternative;
    // Milliseconds from the change: the restart delay of 300 plus the skip window, so 300 + 600 =
    // 900 for the main product and 300 + 75 = 375 for the alternative.
    std::uint32_t resumesAfter;
};

class ReportsResume : public ShellFixture, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ReportsResume, AfterTheRestartAndTheSkipWindow) {
    const ResumeCase& c = GetParam();
    if (c.alternative) Alternative();
    Settle(0, 9);
    D().Intensity().SetIntensity(c.alternative ? 254 : 44);
    D().Intensity().SetSkipWindow(c.alternative ? 75 : 600);
    const std::uint32_t change = Now();
    ASSERT_TRUE(Handle(Status(0, 3, 128, 9)));  // near an end: intensity lowered
    ASSERT_TRUE(timers.Running(kTimerCaptureRestart));

    RunFor(c.resumesAfter - 1);
    // The stick is centred here, so this report cannot lower the intensity again. Being refused
    // must not extend the skipping either, or the report one millisecond later would fail.
    EXPECT_FALSE(Handle(Status(0, 128, 128, 9)));
    RunFor(1);
    ASSERT_EQ(Now() - change, c.resumesAfter);
    EXPECT_TRUE(Handle(Status(0, 128, 128, 9)));
}

INSTANTIATE_TEST_SUITE_P(Products, ReportsResume,
                         ::testing::Values(ResumeCase{false, 900}, ResumeCase{true, 375}),
                         [](const auto& p) { return p.param.alternative ? "Alt" : "Main"; });

}  // namespace
}  // namespace korvex::testing
