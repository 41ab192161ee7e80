// The sequential calibration capture: the boundary arithmetic and the rule
// that the lever must rest for two seconds between the ends.
#include <gtest/gtest.h>

#include <ostream>

#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

class SequentialCapture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        D().Lever().SetButtons(0x400);
    }
    void At(int y, int x = 128) { D().SequentialCapture(x, y); }
    bool Calibrated() { return D().Values().SeqBound()[0] != 0; }
    const CZentraGearShiftDlg& State() { return D(); }
};

struct BoundCase {
    int min, max, rest;
    int down, up;
};
void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.min << ".." << c.rest << ".." << c.max;
}

class Boundaries : public SequentialCapture, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(Boundaries, LieFortyPercentFromEachEndTowardTheRest) {
    const BoundCase& c = GetParam();
    At(c.min);
    At(c.max);
    At(c.rest);
    Advance(2001);
    At(c.rest);
    EXPECT_EQ(D().Values().SeqBound(), (std::array<int, 2>{c.down, c.up}));
    EXPECT_EQ(D().Steps().TestProgress(), 8);
}

INSTANTIATE_TEST_SUITE_P(Travel, Boundaries,
                         ::testing::Values(BoundCase{40, 200, 120, 168, 72},
                                           // -33.2 and 33.2 truncate toward zero
                                           BoundCase{40, 203, 120, 170, 72},
                                           BoundCase{10, 245, 128, 199, 57},
                                           // the smallest travel that calibrates
                                           BoundCase{100, 132, 116, 126, 106}));

TEST_F(SequentialCapture, TakingTheCalibrationWritesItsLineAndStoresIt) {
    D().Intensity().SetGain(9);
    At(40);
    At(200);
    At(120);
    Advance(2001);
    At(121);
    EXPECT_EQ(diag.Lines(),
              (std::vector<std::string>{"min:40, middle:121, max:200 (Da=81, Db=79)\n"}));
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{
                                {1, 3, 0x6A, 1, 9, 0, 0, 0, 0, 0, 0, 0},     // gain store
                                {1, 3, 0x69, 1, 0x3F, 0, 0, 0, 0, 0, 0, 0},  // register i
                                {1, 3, 0x7E, 2, 168, 72, 0, 0, 0, 0, 0, 0},  // boundaries
                                {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // commit
                            }));
    EXPECT_EQ(D().Sampler().Samples(), 1);
}

TEST_F(SequentialCapture, NeedsMoreThanTwoSecondsOfRest) {
    At(40);
    At(200);
    At(120);
    Advance(2000);
    At(120);
    EXPECT_FALSE(Calibrated());
    Advance(1);
    At(120);
    EXPECT_TRUE(Calibrated());
}

TEST_F(SequentialCapture, SmallMovesKeepTheRestLargerOnesRestartIt) {
    At(40);
    At(200);
    At(120, 128);
    Advance(1500);
    At(122, 126);  // within 2 units: still resting
    Advance(501);
    At(121, 127);
    EXPECT_TRUE(Calibrated());
    EXPECT_EQ(D().SeqTravel().RestY(), 120);

    D().Values().SetSeqBound(0, 0);
    At(124, 128);  // 4 units away: a new rest position
    EXPECT_EQ(D().SeqTravel().RestY(), 124);
    Advance(2000);
    At(124);
    EXPECT_FALSE(Calibrated());
    Advance(1);
    At(124);
    EXPECT_TRUE(Calibrated());
}

TEST_F(SequentialCapture, NearAnEndTheTwoSecondsStartAgain) {
    At(40);
    At(200);
    At(120);
    Advance(1900);
    At(50);  // within 15 of the lower end
    Advance(1900);
    At(120);
    EXPECT_FALSE(Calibrated());
    Advance(2001);
    At(120);
    EXPECT_TRUE(Calibrated());
}

TEST_F(SequentialCapture, TravelOf30OrLessNeverCalibrates) {
    // Every position lies within 15 of an end, so no rest position can be
    // taken, and none taken earlier may be used.
    // A rest position left from an earlier travel, measured again since.
    At(40);
    At(200);
    At(115);
    ASSERT_EQ(State().SeqTravel().RestY(), 115);
    D().OnTimer(kTimerCaptureRestart);
    At(100);
    At(130);
    for (int y = 100; y <= 130; ++y) {
        for (int i = 0; i < 4; ++i) {
            Advance(1000);
            At(y);
        }
    }
    EXPECT_FALSE(Calibrated());
    EXPECT_TRUE(TakeOutput().empty());
}

TEST_F(SequentialCapture, ResettingTheMeasurementForgetsTheTravel) {
    At(40);
    At(200);
    At(120);
    D().CaptureRestart();
    Advance(5000);
    At(120);
    EXPECT_FALSE(Calibrated());
    EXPECT_EQ(D().SeqTravel().Min(), 120);
    EXPECT_EQ(D().SeqTravel().Max(), 120);
}

TEST_F(SequentialCapture, AMeasuredBoundaryStaysUntilCleared) {
    D().Values().SetSeqBound({170, 70});
    At(40);
    At(200);
    At(120);
    Advance(5000);
    At(120);
    EXPECT_EQ(D().Values().SeqBound(), (std::array<int, 2>{170, 70}));
    EXPECT_EQ(D().SeqTravel().RestY(), 0) << "no rest position is taken while one is measured";
    EXPECT_TRUE(TakeOutput().empty());
}

TEST_F(SequentialCapture, TwoSecondsHoldAcrossTheClockWrap) {
    clock.Set(0xFFFFF000);
    At(40);
    At(200);
    At(120);  // rest taken 4096 ms before the wrap
    clock.Set(0xFFFFFFF0);
    At(120);
    EXPECT_TRUE(Calibrated()) << "more than two seconds of rest before the wrap";

    D().Values().SetSeqBound(0, 0);
    At(40);
    At(125);  // new rest position at 0xFFFFFFF0
    clock.Set(0xFFFFFFF8);
    At(125);
    EXPECT_FALSE(Calibrated()) << "8 ms of rest, though rest time + 2000 wraps";
    clock.Set(0x00000100);
    At(125);
    EXPECT_FALSE(Calibrated()) << "only 272 ms have passed";
    clock.Set(0x000007E1);
    At(125);
    EXPECT_TRUE(Calibrated());
}

// The pushes the status line shows: each way out from the centre counts
// once, until the lever is back near the centre.
struct PushCase {
    const char* name;
    std::vector<int> ys;  // lever Y, from the capture's start
    int minus, plus;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class Pushes : public SequentialCapture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Pushes, CountOncePerWayOut) {
    const PushCase& c = GetParam();
    for (int y : c.ys) At(y);
    EXPECT_EQ(D().SeqPushes().Pushes(PushCount::kMinus), c.minus);
    EXPECT_EQ(D().SeqPushes().Pushes(PushCount::kPlus), c.plus);
}

INSTANTIATE_TEST_SUITE_P(
    Travel, Pushes,
    ::testing::Values(PushCase{"at_rest", {128, 129, 127, 128}, 0, 0},
                      PushCase{"short_of_a_push", {128, 148, 108, 128}, 0, 0},
                      PushCase{"one_each_way", {128, 149, 200, 128, 60, 128}, 1, 1},
                      // Jitter out at the end is one push, not one per report.
                      PushCase{"jitter_at_an_end", {128, 200, 148, 200, 140, 200}, 1, 0},
                      PushCase{"back_between_pushes", {128, 200, 138, 200, 137, 200}, 2, 0},
                      // Straight from one end to the other passes the start.
                      PushCase{"end_to_end", {128, 60, 100, 128, 160, 200, 128, 60}, 1, 2}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SequentialCapture, PushesCountAgainWhenTheCaptureStartsOver) {
    for (int y : {128, 200, 128, 60}) At(y);
    ASSERT_EQ(D().SeqPushes().Pushes(PushCount::kPlus), 1);
    // A gain change or a capture restart resets the travel measured so far.
    D().SeqTravel().Restart();
    // The lever is out at the + end as the capture starts over: its way
    // back is no push, its next way out is.
    for (int y : {60, 128}) At(y);
    EXPECT_EQ(D().SeqPushes().Pushes(PushCount::kMinus), 0);
    EXPECT_EQ(D().SeqPushes().Pushes(PushCount::kPlus), 0);
    At(60);
    EXPECT_EQ(D().SeqPushes().Pushes(PushCount::kPlus), 1);
}

}  // namespace
}  // namespace korvex::testing
