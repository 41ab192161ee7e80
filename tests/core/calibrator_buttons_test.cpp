// The calibration's buttons on the calibrator alone: a click in a state
// built by status reports -> the effects, and what the click leaves.
#include <gtest/gtest.h>

#include <ostream>

#include "core/calibrator_fixture.h"

namespace korvex::testing {
namespace {

struct ButtonCase {
    const char* name;
    CalibratorButton button;
    std::vector<std::string> effects;
    int testProgress;
    bool adjust;  // the stored calibration taken instead of a new one
    CalibrationSource source;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class AfterTheSequentialCapture : public CalibratorFixture,
                                  public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AfterTheSequentialCapture, AClickAsksAndLeaves) {
    const ButtonCase& c = GetParam();
    CalibrateSequential();
    EXPECT_EQ(Described(cal.OnButton(c.button)), c.effects);
    EXPECT_EQ(cal.Steps().TestProgress(), c.testProgress);
    EXPECT_EQ(cal.Steps().Adjust(), c.adjust);
    EXPECT_EQ(cal.SourceOf(true), c.source);
    EXPECT_EQ(cal.SourceOf(false), CalibrationSource::None);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, AfterTheSequentialCapture,
    ::testing::Values(
        // The sequential map shows only the travel measured from now on.
        ButtonCase{"Adjust",
                   CalibratorButton::Adjust,
                   {"start run", "clear map"},
                   -1,
                   false,
                   CalibrationSource::None},
        ButtonCase{"SkipCalibration",
                   CalibratorButton::SkipCalibration,
                   {"load stored"},
                   8,
                   true,
                   CalibrationSource::AsHeld},
        ButtonCase{"ReTest", CalibratorButton::ReTest, {}, 8, false, CalibrationSource::None},
        ButtonCase{"SkipTest", CalibratorButton::SkipTest, {}, 10, false, CalibrationSource::None},
        // Not in a fine-tune step: nothing to store.
        ButtonCase{"ApplyOutsideTheFineTune",
                   CalibratorButton::Apply,
                   {},
                   8,
                   false,
                   CalibrationSource::None}));

TEST_F(CalibratorFixture, SkipTestPassesTheSequentialEnds) {
    CalibrateSequential();
    cal.OnButton(CalibratorButton::SkipTest);
    EXPECT_EQ(cal.Steps().TestLines()[8], 2);
    EXPECT_EQ(cal.Steps().TestLines()[9], 2);
    EXPECT_EQ(cal.Steps().TestLines()[0], 0);
}

// After Skip the values are the shifter's own: a settling gain keeps them,
// while it drops values measured at the old gain.
TEST_F(CalibratorFixture, ASettlingGainKeepsTheValuesSkipTook) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "after Skip" : "measured");
        cal = Calibrator{};
        CalibrateSequential();
        if (skipped) cal.OnButton(CalibratorButton::SkipCalibration);
        Feed(SeqAt(120, 41), 4000);
        EXPECT_EQ(Feed(SeqAt(120, 41), 4010),
                  (std::vector<std::string>{"clear map", "lever 128,120", kPointsLine}));
        EXPECT_EQ(cal.Values().SeqBound()[0] != 0, skipped);
    }
}

}  // namespace
}  // namespace korvex::testing
