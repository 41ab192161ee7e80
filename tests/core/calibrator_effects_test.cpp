// The calibrator alone: status reports and restarts in, effects out, in
// order. No dialog and no ports: a recording host keeps what is asked of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "calibration/calibrator.h"

namespace korvex::testing {
namespace {

constexpr int kSeq = 0x400;  // the mode switch's bit of the buttons word

// One line per effect, so that a table reads as what the dialog is to do.
std::string Describe(const Effect& e) {
    char text[160];
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, effect::ShowSteps>) {
                std::snprintf(text, sizeof text, "steps 0x%X buttons 0x%X", x.word, x.buttons);
            } else if constexpr (std::is_same_v<T, effect::SetIntensity>) {
                std::snprintf(text, sizeof text, "intensity %d", x.value);
            } else if constexpr (std::is_same_v<T, effect::ClearMap>) {
                std::snprintf(text, sizeof text, "clear map");
            } else if constexpr (std::is_same_v<T, effect::StartMapRun>) {
                std::snprintf(text, sizeof text, "start run");
            } else if constexpr (std::is_same_v<T, effect::MarkLever>) {
                std::snprintf(text, sizeof text, "lever %d,%d", x.x, x.y);
            } else if constexpr (std::is_same_v<T, effect::MarkPoints>) {
                std::snprintf(text, sizeof text, "points %d,%d %d,%d %d,%d", x.xy[0], x.xy[1],
                              x.xy[2], x.xy[3], x.xy[4], x.xy[5]);
            } else if constexpr (std::is_same_v<T, effect::StoreSequential>) {
                std::snprintf(text, sizeof text, "store sequential");
            } else if constexpr (std::is_same_v<T, effect::Diagnostic>) {
                std::snprintf(text, sizeof text, "say %s", x.line.c_str());
            }
        },
        e);
    return text;
}

// Keeps the effects; the time is what the test says it is.
class Recorder final : public CalibratorHost {
public:
    void Do(const Effect& e) override { seen.push_back(Describe(e)); }
    std::uint32_t Now() override { return now; }
    std::vector<std::string> seen;
    std::uint32_t now = 0;
};

struct Timed {
    StatusReport report;
    std::uint32_t at;
};

StatusReport At(int x, int y, int gain = 40, int buttons = 0) {
    StatusReport r;
    r.buttons = buttons;
    r.x = x;
    r.y = y;
    r.gain = gain;
    r.points = {{{1, 2}, {3, 4}, {5, 6}}};
    return r;
}
StatusReport SeqAt(int y, int gain = 40) { return At(128, y, gain, kSeq); }

class CalibratorFixture : public ::testing::Test {
protected:
    // Feeds a report at a time; returns the effects it asked for.
    std::vector<std::string> Feed(const StatusReport& r, std::uint32_t at) {
        host.seen.clear();
        host.now = at;
        taken = cal.OnStatusReport(r, {found, product, at}, host);
        return host.seen;
    }
    void FeedAll(const std::vector<Timed>& reports) {
        for (const Timed& t : reports) Feed(t.report, t.at);
    }
    // The sequential calibration as a user makes it: the mode switch moved,
    // the lever to both ends, then two seconds of rest in the middle.
    void CalibrateSequential() {
        FeedAll({{SeqAt(40), 1000}, {SeqAt(200), 1100}, {SeqAt(120), 1200}, {SeqAt(120), 3300}});
    }

    Calibrator cal;
    Recorder host;
    bool found = true;
    const ProductFacts* product = &kMainProduct;
    bool taken = false;
};

// ---- a status report in a given state -> its effects ------------------------

struct ReportCase {
    const char* name;
    std::vector<Timed> before;
    Timed report;
    bool taken;
    std::vector<std::string> effects;
    bool found = true;
    const ProductFacts* product = &kMainProduct;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportEffects : public CalibratorFixture, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportEffects, ComeOutInOrder) {
    const ReportCase& c = GetParam();
    found = c.found;
    product = c.product;
    FeedAll(c.before);
    EXPECT_EQ(Feed(c.report.report, c.report.at), c.effects);
    EXPECT_EQ(taken, c.taken);
}

const std::vector<std::string> kPoints{"points 1,2 3,4 5,6"};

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
    EXPECT_EQ(cal.Values().SeqBound(), (std::array<int, 2>{168, 72}));
    EXPECT_EQ(cal.Steps().TestProgress(), 8);
}

// Near an end (not at it) the lowered intensity holds the reports off a
// little longer; at the end it does not.
struct EdgeCase {
    const char* name;
    int x, y;
    bool heldOff;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
class IntensityAtTheEdge : public CalibratorFixture,
                           public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(IntensityAtTheEdge, LowersAndHoldsOffNearTheEnd) {
    const EdgeCase& c = GetParam();
    Feed(At(100, 120), 1000);
    EXPECT_EQ(Feed(At(c.x, c.y), 1100), (std::vector<std::string>{"intensity 0", kPoints[0]}));
    // The hold near the end stamps the intensity time 750 ms ahead, so the
    // skip window still runs a moment before its 600 ms are over.
    Feed(At(100, 120), 1100 + 750 + 599);
    EXPECT_EQ(taken, !c.heldOff);
}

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
    bool keepsBounds;
    bool keepsTest;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class Restarts : public CalibratorFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restarts, AskInOrderAndKeepWhatTheReasonKeeps) {
    const RestartCase& c = GetParam();
    CalibrateSequential();
    RestartFacts facts;
    facts.shifterFound = true;
    facts.defaultIntensity = kMainProduct.defaultIntensity;
    facts.sequential = c.sequential;
    facts.now = 5000;
    std::vector<std::string> seen;
    for (const Effect& e : cal.RestartRun(c.reason, facts)) seen.push_back(Describe(e));
    EXPECT_EQ(seen, c.effects);
    EXPECT_EQ(cal.Values().SeqBound()[0] != 0, c.keepsBounds);
    EXPECT_EQ(cal.Steps().TestProgress(), c.keepsTest ? 8 : -1);
    // Every reason measures the travel again.
    EXPECT_GT(cal.SeqTravel().Min(), cal.SeqTravel().Max());
}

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
    facts.now = 7000;
    cal.RestartRun(RestartReason::CaptureRestart, facts);
    // Reports are skipped for the skip window from the stamp on.
    Feed(SeqAt(120), 7000 + 599);
    EXPECT_FALSE(taken);
    Feed(SeqAt(120), 7000 + 600);
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace korvex::testing
