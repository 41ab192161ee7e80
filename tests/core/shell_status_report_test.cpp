// Status reports: the skip window, the mode switch, the gain byte and the
// marking of the trace map.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// Bit 10 sits just above the ten gate bits (0x3FF), so a report can carry a gate without touching
// the mode.
constexpr int kSeq = 0x400;  // sequential-mode bit of the button word

// ---- skip window -----------------------------------------------------------

// The window runs from the last intensity change: here the link's start.
struct SkipCase {
    const char* name;
    bool alternative;
    std::uint32_t sinceChange;  // ms from the change to the report
    bool skipped;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipWindowTest : public ShellFixture, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipWindowTest, SkipsWhileTheWindowRuns) {
    const SkipCase& c = GetParam();
    if (c.alternative) Alternative();
    LinkStarted();
    const int buttonsBefore = D().Lever().Buttons();
    Advance(c.sinceChange);

    const bool handled = Handle(Status(0x0005, 100, 100, 9));

    EXPECT_EQ(handled, !c.skipped);
    if (c.skipped) {
        // A skipped report leaves no trace at all.
        EXPECT_EQ(D().Lever().Buttons(), buttonsBefore);
        EXPECT_EQ(D().Intensity().Gain(), 9999);
        EXPECT_EQ(D().Trace().Cell(100, 100), 0u);
    } else {
        EXPECT_EQ(D().Lever().Buttons(), 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Stamps, SkipWindowTest,
                         ::testing::Values(SkipCase{"JustChanged", false, 0, true},
                                           SkipCase{"OneMsShort", false, 599, true},
                                           SkipCase{"WindowOver", false, 600, false},
                                           SkipCase{"AltOneMsShort", true, 74, true},
                                           SkipCase{"AltWindowOver", true, 75, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Auto-intensity near (not at) an end stamps the change ahead of now: the
// lever is still moving there, and the window runs from that later time.
class SkipAfterAStampAhead : public ShellFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SkipAfterAStampAhead, RunsFromTheLaterTime) {
    const bool alternative = GetParam();
    if (alternative) Alternative();
    const std::uint32_t skipMs = alternative ? 75 : 600;
    LinkStarted();
    Advance(1000);
    Settle(0, 9);
    ASSERT_TRUE(Handle(Status(0, 3, 128, 9)));
    Advance(750 + skipMs - 1);
    EXPECT_FALSE(Handle(Status(0, 100, 100, 9)));
    Advance(1);
    EXPECT_TRUE(Handle(Status(0, 100, 100, 9)));
}

INSTANTIATE_TEST_SUITE_P(Products, SkipAfterAStampAhead, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Alternative" : "Main"; });

// A stamp far ahead (half the clock's range) still skips: the distance is
// read signed.
TEST_F(ShellFixture, SkipWindowReadsAFarFutureStampAsAhead) {
    D().Intensity().SetSkipWindow(600);
    D().Intensity().SetIntensityTime(Now() + 0x7FFFFFFF);
    EXPECT_FALSE(Handle(Status(0, 100, 100, 9)));
}

TEST_F(SkipWindowTest, CountsAcrossTheClockWrap) {
    clock.Set(0xFFFFFF00);
    LinkStarted();  // 512 ms before the wrap, less the start's own pause
    const std::uint32_t stamp = Now();
    clock.Set(stamp + 599);
    EXPECT_FALSE(Handle(Status(0, 100, 100, 9)));
    clock.Set(stamp + 600);
    EXPECT_LT(Now(), stamp) << "the clock has wrapped";
    EXPECT_TRUE(Handle(Status(0, 100, 100, 9)));
}

// ---- mode switch -----------------------------------------------------------

class ModeChange : public ShellFixture {
protected:
    // The serial number read (present), then the mode's step.
    void InStep(bool sequential, std::uint8_t step) {
        D().UpdateSerialByte(117250123);
        if (sequential) {
            D().SetStepSeq(step);
        } else {
            D().SetStepH8(step);
        }
    }
    // Progress that a mode change must throw away.
    void Dirty() {
        auto& d = D();
        d.Steps().SetTestProgress(5);
        d.Steps().FillTestLines(2);
        d.TuneEditor().Set(true, true, 3);
        d.Sampler().SetUpdates(4);
        // The lever's travel measured from 10 to 200, now at 100.
        for (int y : {10, 200, 100}) d.SequentialCapture(128, y);
        d.Values().SetTune(0, 90);
        d.Values().SetTune(1, 91);
        d.Values().SetSeqBound({150, 60});
        d.Sampler().SetSamples(8);
    }
    void ExpectReset() {
        auto& d = D();
        EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
        EXPECT_FALSE(d.TuneEditor().Edited());
        EXPECT_FALSE(d.TuneEditor().Saved());
        EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
        EXPECT_EQ(d.Sampler().Updates(), 0);
        EXPECT_EQ(d.SeqTravel().Min(), 9999);
        EXPECT_EQ(d.SeqTravel().Max(), -9999);
        EXPECT_EQ(d.Values().Tune()[0], 0);
        EXPECT_EQ(d.Values().Tune()[1], 91) << "only the first entry is forgotten";
        EXPECT_EQ(d.Values().SeqBound()[0], 0);
        EXPECT_EQ(d.Values().SeqBound()[1], 60);
        EXPECT_EQ(d.Sampler().Samples(), 0);
        EXPECT_TRUE(timers.Running(kTimerCaptureRestart)) << "the default intensity was set";
    }
};

TEST_F(ModeChange, ToSequentialStartsItsCalibration) {
    Settle(0);
    InStep(false, STEP_H8_TEST);
    Dirty();
    ASSERT_TRUE(Handle(Status(kSeq, 128, 250, 9)));  // Y outside the capture's range
    // The whole word is cleared first, serial byte included.
    EXPECT_EQ(D().Steps().Word(), 0x00000600u);
    ExpectReset();
    EXPECT_EQ(D().SeqTravel().Y(), 0);
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(D().Lever().Buttons(), kSeq);
}

TEST_F(ModeChange, BackToH8StartsItsCalibration) {
    Settle(kSeq);
    InStep(true, STEP_SEQ_TEST);
    Dirty();
    ASSERT_TRUE(Handle(Status(0, 128, 128, 9)));
    EXPECT_EQ(D().Steps().Word(), 0x000B0000u);
    ExpectReset();
    EXPECT_EQ(D().Steps().TestProgress(), -1);
}

// A report handled after the shifter was pulled out and detection found it
// gone.
TEST_F(ModeChange, WithoutAFoundShifterTheWordStaysClear) {
    Settle(0);
    host.UnplugAll();
    hands.Unplug();
    RunFor(1000);
    ASSERT_FALSE(std::as_const(D()).Shifter().Found());
    Handle(Status(kSeq, 128, 128, 9));
    EXPECT_EQ(D().SeqStep(), STEP_NONE);
    EXPECT_EQ(D().H8Step(), STEP_NONE);
    EXPECT_EQ(D().SerialByte(), SERIAL_STATE_NONE);
}

TEST_F(ModeChange, AlternativeProductGetsItsDefault) {
    Settle(0);
    Alternative();
    Handle(Status(kSeq, 128, 128, 9));
    auto out = TakeOutput();
    // Stop here if the count is wrong, because the next checks index into the first report.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][1], 12);
    EXPECT_EQ(out[0][2], 254) << "sequential calibration: the sequential gain gets the value";
    EXPECT_EQ(D().Intensity().Intensity(), 254);
}

TEST_F(ModeChange, TheFirstReportInSequentialModeCountsAsAChange) {
    // m_dwButtons starts at 0 and is not reset by a link.
    ASSERT_TRUE(Handle(Status(kSeq, 128, 128, 9)));
    EXPECT_EQ(D().SeqStep(), STEP_SEQ_CALIBRATION);
    EXPECT_EQ(TakeOutput().size(), 1u);
}

TEST_F(ModeChange, OtherButtonBitsAreNoModeChange) {
    Settle(0);
    InStep(false, STEP_H8_TEST);
    ASSERT_EQ(D().Steps().Word(), 0x000C0004u);
    Handle(Status(0x03FF, 128, 128, 9));  // every gate, still H8
    EXPECT_EQ(D().Steps().Word(), 0x000C0004u);
    EXPECT_EQ(D().Lever().Buttons(), 0x03FF);
    EXPECT_TRUE(TakeOutput().empty());
}

// ---- gain byte -------------------------------------------------------------

class GainChange : public ShellFixture {
protected:
    void Measurements() {
        auto& d = D();
        d.Sampler().SetUpdates(2);
        for (int y : {10, 200, 50}) d.SequentialCapture(128, y);
        d.Values().SetTune(0, 90);
        d.Values().SetSeqBound(0, 150);
        d.Sampler().SetSamples(3);
        d.Trace().MarkLever(20, 30);
    }
};

// The starting gain 9999 cannot equal a byte, so whatever gain the first report brings differs
// from it and starts the 60 ms settle time.
TEST_F(GainChange, FirstReportIsAlwaysAChange) {
    Handle(Status(0, 128, 128, 9));
    EXPECT_EQ(diag.Lines(), (std::vector<std::string>{"g=9, m_gain=9999\n"}));
    EXPECT_EQ(D().Intensity().Gain(), 9);
    EXPECT_EQ(D().Intensity().GainSettleTime(), Now() + 60);
}

TEST_F(GainChange, SameGainWithin60MsClearsMapAndMeasurements) {
    Settle(0, 9);
    Handle(Status(0, 128, 128, 10));
    Advance(59);
    Measurements();
    // The lever moves away from 128, 128 so that the marks expected at row 110, column 100 can
    // come from this report alone.
    Handle(Status(0, 100, 110, 10));
    EXPECT_EQ(D().Trace().Cell(30, 20), 0u) << "the map was cleared";
    EXPECT_EQ(D().Trace().Cell(110, 100), TraceMap::kLeverMark | TraceMap::kPointMark)
        << "the report's own points are marked after the clearing";
    EXPECT_EQ(D().Sampler().Updates(), 0);
    EXPECT_EQ(D().SeqTravel().Min(), 9999);
    EXPECT_EQ(D().SeqTravel().Max(), -9999);
    EXPECT_EQ(D().SeqTravel().Y(), 0);
    EXPECT_EQ(D().Values().Tune()[0], 0);
    EXPECT_EQ(D().Values().SeqBound()[0], 0);
    EXPECT_EQ(D().Sampler().Samples(), 0);
    // The second report repeats gain 10 and must not log another change, even though it still
    // clears.
    EXPECT_EQ(Count("g=10, m_gain=9\n"), 1);
}

// While adjusting, the settle time still clears the map and the update count, but the tune values,
// the boundaries and the sample count have to stay.
TEST_F(GainChange, WhileAdjustTheValuesReadBackSurvive) {
    Settle(0, 9);
    D().Steps().SetAdjust(true);
    Handle(Status(0, 128, 128, 10));
    Advance(30);
    Measurements();
    Handle(Status(0, 100, 110, 10));
    EXPECT_EQ(D().Trace().Cell(30, 20), 0u);
    EXPECT_EQ(D().Sampler().Updates(), 0);
    EXPECT_EQ(D().Values().Tune()[0], 90);
    EXPECT_EQ(D().Values().SeqBound()[0], 150);
    EXPECT_EQ(D().Sampler().Samples(), 3);
}

// The settle time excludes its end: at 59 ms a report still clears, at 60 ms it does not.
TEST_F(GainChange, After60MsNothingIsCleared) {
    Settle(0, 9);
    Handle(Status(0, 128, 128, 10));
    Advance(60);
    Measurements();
    Handle(Status(0, 100, 110, 10));
    EXPECT_NE(D().Trace().Cell(30, 20), 0u);
    EXPECT_EQ(D().Values().Tune()[0], 90);
}

TEST_F(GainChange, ClearingEndsAcrossTheClockWrap) {
    // A gain change shortly before the 32-bit clock wraps: the 60 ms still
    // clear, and once they are over nothing is cleared again.
    clock.Set(0xFFFFF000);
    LinkStarted();
    clock.Set(0xFFFFFFE0);
    Handle(Status(0, 128, 128, 9));
    Handle(Status(0, 128, 128, 10));  // settle deadline wraps to 0x1C
    clock.Set(0x00000010);
    Measurements();
    Handle(Status(0, 128, 128, 10));
    EXPECT_EQ(D().Trace().Cell(30, 20), 0u) << "48 ms after the change";

    clock.Set(0x00010000);
    Measurements();
    Handle(Status(0, 128, 128, 10));
    EXPECT_NE(D().Trace().Cell(30, 20), 0u) << "a minute later";
}

TEST_F(GainChange, OldDeadlineDoesNotClearAfterTheClockWraps) {
    clock.Set(0xFFFE0000);
    LinkStarted();
    clock.Set(0xFFFF0000);
    Handle(Status(0, 128, 128, 9));  // deadline 0xFFFF003C
    clock.Set(0x00000100);           // the clock has wrapped since
    Measurements();
    Handle(Status(0, 128, 128, 9));
    EXPECT_NE(D().Trace().Cell(30, 20), 0u);
    EXPECT_EQ(D().Values().Tune()[0], 90);
}

// Auto-intensity runs only on a steady gain, after the settle time, more than
// 50 ms after the last intensity change and while nothing is being sampled.
struct AutoGateCase {
    const char* name;
    int gain;  // of the report; the settled gain is 9
    std::uint32_t sinceGainChange;
    std::uint32_t sinceIntensity;
    // Any count other than 0 means that sampling is under way, which holds the intensity still.
    int calibUpdates;
    bool runs;
};
void PrintTo(const AutoGateCase& c, std::ostream* os) { *os << c.name; }

class AutoIntensityGate : public ShellFixture,
                          public ::testing::WithParamInterface<AutoGateCase> {};

TEST_P(AutoIntensityGate, LowersOnlyWhenAllowed) {
    const AutoGateCase& c = GetParam();
    Settle(0, 9);
    D().Intensity().SetIntensity(44);
    D().Intensity().SetSkipWindow(0);  // let the intensity condition itself decide
    // The deadline is 60 ms after the gain change: 59 ms since the change puts it 1 ms ahead, 60
    // ms puts it exactly at Now(), which already counts as settled.
    D().Intensity().SetGainSettleTime(Now() - c.sinceGainChange + 60);
    D().Intensity().SetIntensityTime(Now() - c.sinceIntensity);
    D().Sampler().SetUpdates(c.calibUpdates);
    // X 0 puts the lever at the end of the map, which asks for less light; one allowed step takes
    // the intensity from 44 to 42.
    Handle(Status(0, 0, 128, c.gain));
    EXPECT_EQ(D().Intensity().Intensity(), c.runs ? 42 : 44);
}

// Each row that must not run breaks a single condition, so a failure names the condition at fault.
// The pairs 59 and 60 and 50 and 51 pin both time limits.
INSTANTIATE_TEST_SUITE_P(Conditions, AutoIntensityGate,
                         ::testing::Values(AutoGateCase{"Steady", 9, 1000, 1000, 0, true},
                                           AutoGateCase{"GainChanged", 10, 1000, 1000, 0, false},
                                           AutoGateCase{"GainSettling", 9, 59, 1000, 0, false},
                                           AutoGateCase{"GainJustSettled", 9, 60, 1000, 0, true},
                                           AutoGateCase{"Intensity50MsAgo", 9, 1000, 50, 0, false},
                                           AutoGateCase{"Intensity51MsAgo", 9, 1000, 51, 0, true},
                                           AutoGateCase{"Sampling", 9, 1000, 1000, 1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- marking -----------------------------------------------------------------

struct MarkCase {
    int x, y;
    bool lever;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.x << "," << c.y; }

class Marking : public ShellFixture, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Marking, LeverInsideTheRangeFurtherPointsAlways) {
    const MarkCase& c = GetParam();
    Settle(0, 9);
    // The three further points follow in bytes 5 to 10 as x, y pairs, so point 3 at x 7, y 200 is
    // found at Cell(200, 7).
    Report r = Status(0, c.x, c.y, 9);
    r[5] = 0, r[6] = 0;      // point 1 at the corner
    r[7] = 255, r[8] = 255;  // point 2 at the far corner
    r[9] = 7, r[10] = 200;   // point 3 (column 7, row 200)
    Handle(r);
    const auto& map = D().Trace();
    // Only the lever bit is compared, because the lever's own cell can carry a point mark as well.
    EXPECT_EQ(map.Cell(c.y, c.x) & TraceMap::kLeverMark, c.lever ? TraceMap::kLeverMark : 0u);
    EXPECT_EQ(map.Cell(0, 0), TraceMap::kPointMark);
    EXPECT_EQ(map.Cell(255, 255), TraceMap::kPointMark);
    EXPECT_EQ(map.Cell(200, 7), TraceMap::kPointMark);
}

// The range is 6 to 249 inclusive on both axes. Each rejected row moves one axis a single unit
// outside it.
INSTANTIATE_TEST_SUITE_P(Positions, Marking,
                         ::testing::Values(MarkCase{6, 6, true}, MarkCase{249, 249, true},
                                           MarkCase{5, 128, false}, MarkCase{128, 5, false},
                                           MarkCase{250, 128, false}, MarkCase{128, 250, false}));

// The progress of 3 falls to -1 only when the position is inside the range and the first tune
// value is 0; each of the first two reports misses one of these.
TEST_F(ShellFixture, H8TestIsIdleWhileNoH8ValuesAreKnown) {
    Settle(0, 9);
    D().Steps().SetTestProgress(3);
    Handle(Status(0, 5, 128, 9));  // outside the range: nothing judged
    EXPECT_EQ(D().Steps().TestProgress(), 3);
    D().Values().SetTune(0, 80);
    Handle(Status(0, 128, 128, 9));
    EXPECT_EQ(D().Steps().TestProgress(), 3);
    D().Values().SetTune(0, 0);
    Handle(Status(0, 128, 128, 9));
    EXPECT_EQ(D().Steps().TestProgress(), -1);
}

TEST_F(ShellFixture, SequentialCaptureSeesOnlyPositionsInsideTheRange) {
    Settle(kSeq, 9);
    const int y = std::as_const(D()).SeqTravel().Y();
    ASSERT_NE(y, 5);
    Handle(Status(kSeq, 128, 5, 9));
    EXPECT_EQ(D().SeqTravel().Y(), y);
    Handle(Status(kSeq, 128, 6, 9));
    EXPECT_EQ(D().SeqTravel().Y(), 6);
    D().Steps().SetTestProgress(3);
    Handle(Status(kSeq, 128, 100, 9));
    EXPECT_EQ(D().Steps().TestProgress(), 3) << "the H8 rule does not apply in sequential mode";
}

}  // namespace
}  // namespace korvex::testing

namespace korvex::testing {
namespace {

// The stamp can lie ahead of the time the report was taken. Read as an unsigned difference, that
// lead would look like far more than 50 ms, and the lever at x 0 would lower the new 44 to 42.
TEST_F(ModeChange, LeverAtAnEndDoesNotLowerTheFreshDefault) {
    Settle(0, 9);
    // A full output ring makes the intensity change wait for the writer, so
    // its time stamp lies after the moment the report was taken.
    while (!D().Link().Output().Full()) D().QueueOutputReport(4, {0x55, 0x80});
    Handle(Status(kSeq, 0, 128, 9));
    EXPECT_EQ(D().Intensity().Intensity(), 44);
}

}  // namespace
}  // namespace korvex::testing
