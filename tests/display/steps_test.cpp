// Step boxes, captions, Apply, gate tiles and the gate test.
#include <gtest/gtest.h>

#include <vector>

#include "display/gate_test.h"
#include "display/palette.h"
#include "display_fixture.h"
#include "res/dialog_template.h"

namespace korvex::testing {
namespace {

namespace id = res::id;
constexpr const char* kKept = "Kept";  // 1012's caption before the call

// One dialog state and what a single display call must make of it: two boxes, two button captions
// and both step bytes.
struct StepRow {
    const char* name;
    bool sequential;
    int seqBound0;
    int progress;
    int samples;
    std::uint8_t seqStep, h8Step;  // step bytes before the call
    // expected
    const char* calibText;
    Rgb calibBrush;
    const char* testText;
    Rgb testBrush;
    const char* retestCaption;
    bool retestEnabled;
    const char* adjustCaption;
    std::uint8_t seqStepAfter, h8StepAfter;
};

// GoogleTest finds this overload by argument lookup and prints the row's name when a case fails,
// instead of the bytes of the struct.
void PrintTo(const StepRow& r, std::ostream* os) { *os << r.name; }

class StepTable : public DisplayFixture, public ::testing::WithParamInterface<StepRow> {};

TEST_P(StepTable, BoxesCaptionsAndStepFollowTheState) {
    const StepRow r = GetParam();
    auto& d = Linked();
    d.Lever().SetButtons(r.sequential ? 0x400 : 0);
    // A first bound of 0 stands for a sequential mode not yet calibrated, so the second bound is
    // then 0 as well.
    d.Values().SetSeqBound({r.seqBound0, r.seqBound0 ? 200 : 0});
    d.Values().SetTune(0, r.sequential ? 0 : 80);
    d.Steps().SetTestProgress(r.progress);
    d.Sampler().SetSamples(r.samples);
    // The step word carries the sequential step in bits 8 to 15 and the H8 step in bits 16 to 23;
    // an H8 step of 12 adds 0xC0000.
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (r.seqStep << 8) | (r.h8Step << 16));
    // Rows that expect this text back show that the call left the button's caption alone.
    controls.SetText(id::kReTest, kKept);

    d.RefreshDisplay(false, 0, 0);

    EXPECT_EQ(TextAt(305, 317, 180, 28), r.calibText);
    // Three pixels in from the corner is past the white outline and still short of the text, so
    // the box's fill is read.
    EXPECT_EQ(WindowPixel(305 + 3, 317 + 3), r.calibBrush);
    EXPECT_EQ(TextAt(305, 353, 180, 28), r.testText);
    EXPECT_EQ(WindowPixel(305 + 3, 353 + 3), r.testBrush);
    // Black text on yellow and grey, white on green.
    for (auto [shown, brush] : {std::pair{r.calibText, r.calibBrush}, {r.testText, r.testBrush}}) {
        const Rgb want = brush == palette::kDone ? palette::kWhite : palette::kBlack;
        EXPECT_EQ(stamping.ColourOf(shown), want) << shown;
    }
    // Outline white, right and bottom edges inside the 180 x 28.
    EXPECT_EQ(WindowPixel(305, 317), palette::kWhite);
    EXPECT_EQ(WindowPixel(305 + 179, 353 + 27), palette::kWhite);
    EXPECT_EQ(Caption(id::kReTest), r.retestCaption);
    EXPECT_EQ(Enabled(id::kReTest), r.retestEnabled);
    EXPECT_EQ(Caption(id::kAdjust), r.adjustCaption);
    // Both bytes are checked, since a call may move the step of the mode in use but must leave the
    // other one as it was.
    EXPECT_EQ(d.SeqStep(), r.seqStepAfter);
    EXPECT_EQ(d.H8Step(), r.h8StepAfter);
}

const Rgb kGreen = palette::kDone, kYellow = palette::kAwaiting, kGrey = palette::kIdle;

// Sequential steps run 6, 7, 8 for calibrating, testing and tested; H8 steps run 11, 12, 13.
// Progress is the index of the gate under test, so 8 means the H8 gates are passed and 10 the two
// sequential ones too. In h8_calibrating_after_test the sample count of 3 takes step 12 back to
// 11, while the test box stays green because progress is already 8.
INSTANTIATE_TEST_SUITE_P(
    States, StepTable,
    ::testing::Values(StepRow{"seq_uncalibrated", true, 0, -1, 0, 0, 0, "Calibrate && wait",
                              kYellow, "Test +/-", kGrey, "Skip", false, "Skip", 6, 0},
                      StepRow{"seq_testing", true, 40, 9, 0, 6, 0, "CALIBRATE OK", kGreen,
                              "Test +/-", kYellow, "Skip", true, "Adjust", 7, 0},
                      StepRow{"seq_tested", true, 40, 10, 0, 7, 0, "CALIBRATE OK", kGreen,
                              "Test +/- OK", kGreen, "ReTest", true, "Adjust", 8, 0},
                      StepRow{"h8_calibrating", false, 0, 7, 3, 0, 0, "Calibrate...", kYellow,
                              "Test H8", kGrey, "Skip", true, "Skip", 0, 11},
                      StepRow{"h8_calibrating_after_test", false, 0, 8, 3, 0, 12, "Calibrate...",
                              kYellow, "Test H8 - OK", kGreen, "ReTest", true, "Skip", 0, 11},
                      StepRow{"h8_calibrated_step_elsewhere", false, 0, 3, 8, 7, 0, "CALIBRATE OK",
                              kGreen, "", kGrey, kKept, false, "Adjust", 7, 0},
                      StepRow{"h8_testing", false, 0, 7, 8, 0, 11, "CALIBRATE OK", kGreen,
                              "Test H8", kYellow, kKept, true, "Adjust", 0, 12},
                      StepRow{"h8_tested", false, 0, 8, 8, 0, 12, "CALIBRATE OK", kGreen,
                              "Test H8 - OK", kGreen, "ReTest", true, "Adjust", 0, 13}));

// Both modes share one progress counter, with the sequential gates at 8 and 9. With H8 calibrated
// and the step in the sequential test, 3 is raised to 8; 9 is kept, so a sequential test under way
// is not set back.
TEST_F(DisplayFixture, H8CalibratedWithStepElsewhereCountsTheH8GatesDone) {
    auto& d = Linked();
    d.Sampler().SetSamples(8);
    d.Steps().SetTestProgress(3);
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_TEST << 8));
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(d.Steps().TestProgress(), 8);
    d.Steps().SetTestProgress(9);  // never lowered
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(d.Steps().TestProgress(), 9);
}

struct FineTuneRow {
    const char* name;
    bool edited, saved;
    std::uint8_t seqStep, h8Step;
    const char* text;
    Rgb brush;
    bool applyEnabled;
};

void PrintTo(const FineTuneRow& r, std::ostream* os) { *os << r.name; }

class FineTuneBox : public DisplayFixture, public ::testing::WithParamInterface<FineTuneRow> {};

TEST_P(FineTuneBox, BoxAndApplyFollowEditsAndSteps) {
    const FineTuneRow r = GetParam();
    auto& d = Linked();
    // Eight samples and progress 8 put H8 calibration and its gate test behind the dialog, so the
    // rows differ in just the edit flags and the steps.
    d.Sampler().SetSamples(8);
    d.Steps().SetTestProgress(8);
    d.TuneEditor().Set(r.edited, r.saved, d.TuneEditor().SelectedLine());
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (r.seqStep << 8) | (r.h8Step << 16));
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(TextAt(305, 389, 180, 28), r.text);
    EXPECT_EQ(WindowPixel(305 + 3, 389 + 3), r.brush);
    EXPECT_EQ(Enabled(id::kApply), r.applyEnabled);
}

// An edit makes the box yellow even when the saved flag is set too, as in the row with steps 7 and
// 12. Apply is enabled in the rows that have an unsaved edit together with sequential step 8 or H8
// step 13.
INSTANTIATE_TEST_SUITE_P(
    Edits, FineTuneBox,
    ::testing::Values(
        FineTuneRow{"edited_h8_fine_tune", true, false, 0, 13, "Fine-Tune", kYellow, true},
        FineTuneRow{"edited_seq_fine_tune", true, false, 8, 12, "Fine-Tune", kYellow, true},
        FineTuneRow{"edited_below_fine_tune", true, true, 7, 12, "Fine-Tune", kYellow, false},
        FineTuneRow{"saved", false, true, 0, 13, "Fine-Tune Saved", kGreen, false},
        FineTuneRow{"untouched", false, false, 0, 13, "Fine-Tune", kGrey, false}));

// ---- gate tiles --------------------------------------------------------------

TEST(GateTiles, BrushRules) {
    struct Case {
        const char* name;
        int gate;
        bool sequential;
        std::uint32_t buttons;
        int line;
        int progress;
        bool blinkOn;
        Rgb brush;
    };
    // A count of 2 marks a passed gate, which keeps its passed colours in either mode. Gates 0 to
    // 7 belong to H8 and 8 and 9 to sequential, so gate 8 in H8 mode gets the other-mode colour.
    // The blink shows on the gate under test while the lever is out of it; engaging that gate
    // overrides the blink.
    const Case cases[] = {
        {"passed", 3, false, 0, 2, 5, true, palette::kDone},
        {"passed_engaged", 3, false, 1u << 3, 2, 5, true, palette::kPassedEngaged},
        {"passed_other_mode", 3, true, 0, 2, 8, true, palette::kDone},
        {"other_mode", 8, false, 0, 0, 8, true, palette::kOtherModeOff},
        {"other_mode_engaged", 2, true, 1u << 2, 0, 2, true, palette::kIdle},
        {"under_test_blink_on", 4, false, 0, 1, 4, true, palette::kAwaiting},
        {"under_test_blink_off", 4, false, 0, 1, 4, false, palette::kPendingOff},
        {"under_test_engaged", 4, false, 1u << 4, 1, 4, true, palette::kPendingEngaged},
        {"pending", 6, false, 0, 0, 4, true, palette::kPendingOff},
        {"pending_engaged", 9, true, 1u << 9, 0, 8, true, palette::kPendingEngaged},
        {"no_test_running", 0, false, 0, 0, -1, true, palette::kPendingOff},
    };
    for (const Case& c : cases) {
        // The other gates keep a count of 0, so the colour has to come from this gate's own count
        // and the shared state.
        std::array<int, gates::kCount> lines{};
        lines[c.gate] = c.line;
        EXPECT_EQ(gates::TileBrush(c.gate, c.sequential, c.buttons, lines, c.progress, c.blinkOn),
                  c.brush)
            << c.name;
    }
}

// The H8 test awaiting gate 2 (tile at 374, 40), its tile blinking on, shown once.
class AwaitedGate : public DisplayFixture {
protected:
    // Gates are numbered from 0, so gate 2 is the tile labelled "3".
    CZentraGearShiftDlg& AwaitGate2() {
        auto& d = Linked();
        d.Sampler().SetSamples(8);
        d.Steps().SetTestProgress(2);
        d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16));
        // The time is set before the call because it picks the blink phase: 1000 falls in a half
        // second with the tile lit, 1500 in one with it dark.
        clock.Set(1000);
        d.RefreshDisplay(false, 0, 0);
        return d;
    }
};

TEST_F(AwaitedGate, TilesCarryTheirLabelsAndBlinkTwiceASecondWhileAwaited) {
    auto& d = AwaitGate2();
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "R", "-", "+"};
    for (int i = 0; i < 10; ++i) {
        const gates::Place at = gates::TilePlace(i);
        EXPECT_EQ(TextAt(at.left, at.top, 50, 50), labels[i]) << i;
        EXPECT_EQ(stamping.ColourOf(labels[i]), palette::kWhite);
    }
    // H8 tiles go down in pairs, 64 pixels apart: gate / 2 gives the column and gate % 2 the row.
    // Gate 2 is thus in column 1, row 0, with its corner at (374, 40).
    EXPECT_EQ(WindowPixel(310 + 64 + 3, 40 + 3), palette::kAwaiting);  // gate 2
    clock.Set(1500);
    // Nothing but the time has changed since the last call, and that alone must repaint the tile.
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(WindowPixel(310 + 64 + 3, 40 + 3), palette::kPendingOff);
    EXPECT_EQ(WindowPixel(310 + 3, 168 + 3), palette::kOtherModeOff);  // gate 8 in H8 mode
}

// With the sequential part skipped, the places of gates 8 and 9 must keep the dialog's background,
// while gate 7, the last H8 tile, is still drawn.
TEST_F(DisplayFixture, SkipSeqDrawsOnlyTheEightH8Tiles) {
    options.skipSeq = true;
    auto& d = Linked();
    d.RefreshDisplay(false, 0, 0);
    const Rgb background = MakeRgb(0xF0, 0xF0, 0xF0);
    EXPECT_EQ(WindowPixel(310 + 3 * 64 + 3, 104 + 3), palette::kPendingOff);  // gate 7
    EXPECT_EQ(WindowPixel(310 + 3, 168 + 3), background);                     // gate 8
    EXPECT_EQ(WindowPixel(374 + 25, 168 + 25), background);                   // gate 9
}

// The tiles are drawn only when what they show changed: each change after
// an unchanged call still reaches the window at the next one.
struct TileChange {
    const char* name;
    // A plain function pointer is enough as the rows' lambdas capture nothing. The clock is passed
    // along because one of the changes is time alone.
    void (*change)(CZentraGearShiftDlg&, ManualClock&);
    int x, y;
    Rgb want;
};

void PrintTo(const TileChange& r, std::ostream* os) { *os << r.name; }

class TilesFollowChanges : public AwaitedGate, public ::testing::WithParamInterface<TileChange> {};

TEST_P(TilesFollowChanges, AfterAnUnchangedCall) {
    const TileChange r = GetParam();
    auto& d = AwaitGate2();
    // This second call finds the state AwaitGate2() has already drawn, so the change comes after a
    // call with nothing new to show.
    d.RefreshDisplay(false, 0, 0);
    r.change(d, clock);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(WindowPixel(r.x, r.y), r.want);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TilesFollowChanges,
    ::testing::Values(
        TileChange{"blink", [](CZentraGearShiftDlg&, ManualClock& c) { c.Set(1500); }, 310 + 64 + 3,
                   40 + 3, palette::kPendingOff},
        TileChange{"next_gate",
                   [](CZentraGearShiftDlg& d, ManualClock&) { d.Steps().SetTestProgress(3); },
                   310 + 64 + 3, 104 + 3, palette::kAwaiting},
        TileChange{"lever_engages",
                   [](CZentraGearShiftDlg& d, ManualClock&) { d.Lever().SetButtons(1u << 5); },
                   310 + 2 * 64 + 3, 104 + 3, palette::kPendingEngaged},
        // The blank panel paints the tiles' places white; back, they are drawn again.
        TileChange{"panel_blanked_and_back",
                   [](CZentraGearShiftDlg& d, ManualClock&) {
                       // The blank state needs a display call of its own here. Were the word
                       // restored before one ran, the tiles' places would not be painted over and
                       // the row would test nothing.
                       d.Steps().SetWord(SERIAL_STATE_BLANK);
                       d.RefreshDisplay(false, 0, 0);
                       d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16));
                   },
                   310 + 64 + 3, 40 + 3, palette::kAwaiting}));

// ---- gate test ---------------------------------------------------------------

struct GateRun {
    // A run feeds the button words to gates::Step() one at a time, starting from the given
    // progress, count and previous word.
    const char* name;
    int progress;
    int firstLine;  // m_nTestLine of the gate under test at the start
    std::uint32_t prev;
    std::vector<std::uint32_t> words;
    int progressAfter;
    std::vector<std::pair<int, int>> linesAfter;  // gate, count
};

void PrintTo(const GateRun& r, std::ostream* os) { *os << r.name; }

class GateTest : public ::testing::TestWithParam<GateRun> {};

TEST_P(GateTest, CountsOnlyRisingEdgesOfTheGateUnderTest) {
    const GateRun r = GetParam();
    int progress = r.progress;
    std::array<int, gates::kCount> lines{};
    // Progress can be -1 for no test or 10 for past the last gate; neither is an index into the
    // counts.
    if (r.progress >= 0 && r.progress < gates::kCount) lines[r.progress] = r.firstLine;
    std::uint32_t prev = r.prev;
    for (std::uint32_t w : r.words) {
        gates::Step(progress, lines, w, prev);
        // An edge is a bit set in this word and clear in the one before, so the word has to be
        // carried over after the step.
        prev = w;
    }
    EXPECT_EQ(progress, r.progressAfter);
    for (auto [gate, count] : r.linesAfter) EXPECT_EQ(lines[gate], count) << "gate " << gate;
}

// The mode bit lies just above the ten gate bits, 0x001 to 0x200, so it is not mistaken for a
// gate.
constexpr std::uint32_t kSeq = 0x400;

// A gate passes on its second entry. In the run starting at gate 2, the first 8 enters gate 3 too
// early and is dropped; the two 4s, with a 0 between them, pass gate 2 and move progress to 3; the
// final 8 then counts as gate 3's first entry. With 0xFFFF as the previous word the gate looks
// held already, so its first entry comes after the 0.
INSTANTIATE_TEST_SUITE_P(
    Runs, GateTest,
    ::testing::Values(
        GateRun{"holding_counts_once", 0, 0, 0, {1, 1, 1, 1}, 0, {{0, 1}}},
        GateRun{"leave_and_reenter_passes", 0, 0, 0, {1, 0, 1}, 1, {{0, 2}}},
        GateRun{"other_gate_ignored_and_not_credited_later",
                2,
                0,
                0,
                {8, 0, 4, 0, 4, 8},
                3,
                {{2, 2}, {3, 1}}},
        GateRun{"no_test_running", -1, 0, 0, {1, 0, 1}, -1, {{0, 0}}},
        GateRun{"past_the_last_gate", 10, 0, 0, {0x3FF, 0, 0x3FF}, 10, {}},
        GateRun{"negative_line_never_counts", 0, -1, 0, {1, 0, 1}, 0, {{0, -1}}},
        GateRun{"held_at_start_needs_a_new_entry", 0, 0, 0xFFFF, {1, 1, 0, 1}, 0, {{0, 1}}},
        GateRun{"sequential_minus_then_plus",
                8,
                0,
                0,
                {kSeq | 0x100, kSeq, kSeq | 0x100, kSeq, kSeq | 0x200, kSeq, kSeq | 0x200},
                10,
                {{8, 2}, {9, 2}}}));

TEST_F(DisplayFixture, EachCallRunsTheGateTestAndRemembersTheButtons) {
    auto& d = Linked();
    d.Sampler().SetSamples(8);
    d.Steps().SetTestProgress(0);
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16));
    // Two entries of gate 0 with a release between them: the count reaches 2 and progress moves to
    // 1. This works across calls because each one leaves its button word behind as the previous
    // word for the next.
    for (int buttons : {1, 0, 1}) {
        d.Lever().SetButtons(buttons);
        d.RefreshDisplay(false, 0, 0);
        EXPECT_EQ(d.PreviousButtons(), static_cast<std::uint32_t>(buttons));
    }
    EXPECT_EQ(d.Steps().TestLines()[0], 2);
    EXPECT_EQ(d.Steps().TestProgress(), 1);
}

}  // namespace
}  // namespace korvex::testing
