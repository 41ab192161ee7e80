/*
 * Checks that a dialog made by the fixture starts its two timers with the expected periods.
 */
#include "support/dialog_fixture.h"

namespace korvex::testing {
namespace {

class FixtureSmoke : public DialogFixture {};

TEST_F(FixtureSmoke, StartsTickAndDetectionTimers) {
    Dialog();
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
    EXPECT_EQ(timers.Period(kTimerDetect), 100u);
}

}  // namespace
}  // namespace korvex::testing
