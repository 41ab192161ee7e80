// The calibrator alone: status reports and restarts in, effects out, in
// order. No dialog and no ports: a recording host keeps what is asked of it.
#include <gtest/gtest.h>

#include <ostream>

#include "core/calibrator_fixture.h"

namespace korvex::testing {
namespace {

// ---- a status report in a given state -> its effects ------------------------

struct ReportCase {
    // Printed by PrintTo, so a failing case is named in the test output.
    const char* name;
    // Fed first to bring the calibrator into the wanted state. Their effects are not checked.
    std::vector<Timed> before;
    Timed report;
    // Whether the last report was processed, or skipped because it came inside the skip window.
    bool taken;
    std::vector<std::string> effects;
    // This and the product have defaults, so a row names them only when it needs no shifter or
    // another product.
    bool found = true;
    const ProductFacts* product = &kMainProduct;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportEffects : public CalibratorFixture, public ::testing::WithParamInterface<ReportCase> {};

// found and product are set before anything is fed, so the earlier reports already run under the
// case's conditions. taken is read after the last Feed, since each Feed sets it anew.
TEST_P(ReportEffects, ComeOutInOrder) {
    const ReportCase& c = GetParam();
    found = c.found;
    product = c.product;
    FeedAll(c.before);
    EXPECT_EQ(Feed(c.report.report, c.report.at), c.effects);
    EXPECT_EQ(taken, c.taken);
}

// What a report asks for when it marks the points but not the lever. The edge test below reuses
// its single string.
const std::vector<std::string> kPoints{"points 1,2 3,4 5,6"};

// Rows that differ only in time pin the limits. A gain of 41 first seen at 1100 still clears the
// map at 1120 but no longer at 1160. A rest that began at 1200 completes the capture at 3201,
// after 2001 ms, but not at 3200, after exactly 2000. In the completed capture Da is 120 - 40 = 80
// and Db is 200 - 120 = 80, and the store comes between the lever and the points.
INSTANTIATE_TEST_SUITE_P(
    StatusReports, ReportEffects,
    ::testing::Values(
        // The main product's 600 ms after the (unset) intensity time.
        ReportCase{"InTheSkipWindowNothingHappens", {}, {At(100, 120), 599}, false, {}},
        ReportCase{"TheFirstGainIsSaidThenTheLeverAndPointsMarked",
                   {},
                   {At(100, 120), 1000},
                   true,
                   {"say g=40, m_gain=9999\n", "lever 100,120", "points 1,2 3,4 5,6"}},
        ReportCase{"ALeverAtTheMapsEdgeMarksOnlyThePoints",
                   {{At(100, 120), 1000}},
                   {At(5, 120), 1100},
                   true,
                   kPoints},
        ReportCase{"ASettlingGainClearsTheMapBeforeTheMarks",
                   {{At(100, 120), 1000}, {At(100, 120, 41), 1100}},
                   {At(100, 120, 41), 1120},
                   true,
                   {"clear map", "lever 100,120", "points 1,2 3,4 5,6"}},
        ReportCase{"AfterTheSettleTheSameGainDoesNothingMore",
                   {{At(100, 120), 1000}, {At(100, 120, 41), 1100}},
                   {At(100, 120, 41), 1160},
                   true,
                   {"lever 100,120", "points 1,2 3,4 5,6"}},
        ReportCase{"TheModeSwitchStartsTheSequentialCalibration",
                   {{At(100, 120), 1000}},
                   {SeqAt(120), 1100},
                   true,
                   {"steps 0x600 buttons 0x0", "intensity 44", "start run", "lever 128,120",
                    "points 1,2 3,4 5,6"}},
        ReportCase{"TheAlternativeProductStartsAtItsOwnIntensity",
                   {{At(100, 120), 1000}},
                   {SeqAt(120), 1100},
                   true,
                   {"steps 0x600 buttons 0x0", "intensity 254", "start run", "lever 128,120",
                    "points 1,2 3,4 5,6"},
                   true,
                   &kAlternativeProduct},
        ReportCase{"WithoutAShifterTheModeSwitchShowsNoSteps",
                   {{At(100, 120), 1000}},
                   {SeqAt(120), 1100},
                   true,
                   {"intensity 44", "start run", "lever 128,120", "points 1,2 3,4 5,6"},
                   false},
        ReportCase{"BackToH8StartsTheH8Calibration",
                   {{SeqAt(120), 1000}},
                   {At(100, 120), 1100},
                   true,
                   {"steps 0xB0000 buttons 0x400", "intensity 44", "start run", "lever 100,120",
                    "points 1,2 3,4 5,6"}},
        ReportCase{"TwoSecondsOfRestCompleteTheSequentialCapture",
                   {{SeqAt(40), 1000}, {SeqAt(200), 1100}, {SeqAt(120), 1200}},
                   {SeqAt(120), 3201},
                   true,
                   {"lever 128,120", "say min:40, middle:120, max:200 (Da=80, Db=80)\n",
                    "store sequential", "points 1,2 3,4 5,6"}},
        ReportCase{"TheRestMustLastMoreThanTwoSeconds",
                   {{SeqAt(40), 1000}, {SeqAt(200), 1100}, {SeqAt(120), 1200}},
                   {SeqAt(120), 3200},
                   true,
                   {"lever 128,120", "points 1,2 3,4 5,6"}}));

TEST_F(CalibratorFixture, TheSequentialCaptureSetsTheBoundsAndTheTest) {
    CalibrateSequential();
    // The upper bound comes first. Both lie 48 from 120: 120 + 48 = 168 and 120 - 48 = 72.
    EXPECT_EQ(cal.Values().SeqBound(), (std::array<int, 2>{168, 72}));
    // 8 is where the sequential test begins; a restart that drops the test gives -1 instead.
    EXPECT_EQ(cal.Steps().TestProgress(), 8);
}

// Near an end (not at it) the lowered intensity holds the reports off a
// little longer; at the end it does not.
struct EdgeCase {
    const char* name;
    int x, y;
    // True when the report fed at 2449 must still be skipped.
    bool heldOff;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
class IntensityAtTheEdge : public CalibratorFixture,
                           public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(IntensityAtTheEdge, LowersAndHoldsOffNearTheEnd) {
    const EdgeCase& c = GetParam();
    Feed(At(100, 120), 1000);
    // The lever is not marked in any of these positions: the intensity goes to 0 and only the
    // points follow.
    EXPECT_EQ(Feed(At(c.x, c.y), 1100), (std::vector<std::string>{"intensity 0", kPoints[0]}));
    // The hold near the end stamps the intensity time 750 ms ahead, so the
    // skip window still runs a moment before its 600 ms are over.
    Feed(At(100, 120), 1100 + 750 + 599);
    // Near an end the stamp is 1100 + 750 = 1850, so the report at 2449 is 599 ms after it and is
    // skipped. At the end there is no such lead, and the same report is taken.
    EXPECT_EQ(taken, !c.heldOff);
}

// 3 and 252 are each three steps inside the ends 0 and 255. The pairs show that the hold depends
// on being near an end but not on it.
INSTANTIATE_TEST_SUITE_P(Edges, IntensityAtTheEdge,
                         ::testing::Values(EdgeCase{"NearTheLeftEnd", 3, 120, true},
                                           EdgeCase{"NearTheBottom", 120, 252, true},
                                           EdgeCase{"AtTheLeftEnd", 0, 120, false},
                                           EdgeCase{"AtTheTop", 120, 255, false}));

// ---- each restart reason -> its effects, and what it keeps -----------------

struct RestartCase {
    const char* name;
    RestartReason reason;
    bool sequential;  // the run's mode (for a mode change: the new one)
    std::vector<std::string> effects;
    // Tells whether the first sequential bound is still nonzero after the restart. It is false in
    // every row: even a settled gain drops the measured bounds.
    bool keepsBounds;
    // True when the test progress stays at 8, false when it falls back to -1.
    bool keepsTest;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class Restarts : public CalibratorFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restarts, AskInOrderAndKeepWhatTheReasonKeeps) {
    const RestartCase& c = GetParam();
    // Gives nonzero bounds and a progress of 8 first, so that whatever the restart drops can be
    // seen.
    CalibrateSequential();
    RestartFacts facts;
    facts.shifterFound = true;
    // Comes out again as "intensity 44" in the mode change row; the other reasons ask for no
    // intensity.
    facts.defaultIntensity = kMainProduct.defaultIntensity;
    facts.sequential = c.sequential;
    facts.now = 5000;
    EXPECT_EQ(Described(cal.RestartRun(c.reason, facts)), c.effects);
    EXPECT_EQ(cal.Values().SeqBound()[0] != 0, c.keepsBounds);
    EXPECT_EQ(cal.Steps().TestProgress(), c.keepsTest ? 8 : -1);
    // Every reason measures the travel again.
    EXPECT_GT(cal.SeqTravel().Min(), cal.SeqTravel().Max());
}

// The mode change asks for the same steps, intensity and run as the report that returns to H8 in
// the table above. Adjust clears the map only in sequential mode, and a settled gain clears it
// without starting a run.
INSTANTIATE_TEST_SUITE_P(
    Reasons, Restarts,
    ::testing::Values(
        RestartCase{"ModeChangeToH8",
                    RestartReason::ModeChange,
                    false,
                    {"steps 0xB0000 buttons 0x400", "intensity 44", "start run"},
                    false,
                    false},
        // A gain change keeps the test where it is.
        RestartCase{"GainSettled", RestartReason::GainSettled, true, {"clear map"}, false, true},
        RestartCase{"AdjustInSequential",
                    RestartReason::Adjust,
                    true,
                    {"start run", "clear map"},
                    false,
                    false},
        RestartCase{"AdjustInH8", RestartReason::Adjust, false, {"start run"}, false, false},
        RestartCase{
            "CaptureRestart", RestartReason::CaptureRestart, true, {"start run"}, false, false}));

TEST_F(CalibratorFixture, TheCaptureRestartStampsTheIntensityTime) {
    CalibrateSequential();
    RestartFacts facts;
    // Only the time is set here, because this test looks at the stamp and not at the effects.
    facts.now = 7000;
    cal.RestartRun(RestartReason::CaptureRestart, facts);
    // Reports are skipped for the skip window from the stamp on.
    Feed(SeqAt(120), 7000 + 599);
    EXPECT_FALSE(taken);
    // The window ends at exactly 600 ms: the report at 7599 is skipped and the one at 7600 is
    // taken. The skipped report must not move the stamp, or this one would be skipped as well.
    Feed(SeqAt(120), 7000 + 600);
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace korvex::testing
