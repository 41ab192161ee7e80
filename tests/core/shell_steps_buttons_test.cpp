// The step state word and the Adjust, ReTest, Apply and Analog Mode buttons.
#include <gtest/gtest.h>

#include <ostream>

#include "res/dialog_template.h"
#include "support/shifter_fixture.h"

namespace korvex::testing {
namespace {

// ---- set step and serial byte ----------------------------------------------

// Where the user is when a step or the serial number comes in.
enum class At {
    // Six of these places have a shifter attached at the moment of the call; Unplugged is the one
    // that does not.
    H8Calibration,
    H8Test,
    H8FineTune,
    SeqCalibration,
    SeqTest,
    // The H8 calibration step with a serial number of 0, which the table expects to block both
    // step setters: the word stays as it was.
    BlankSerial,
    Unplugged
};
// Chooses the setter under test; the same value field is read as a step for the first two and as a
// serial number for the last.
enum class Form { Seq, H8, Serial };
struct StepCase {
    const char* name;
    At at;
    Form form;
    std::uint32_t value;  // step value, or serial value
    // The word's parts afterwards.
    std::uint8_t serial;
    std::uint8_t seq;
    // All three parts are listed in every row, so a setter that also disturbs a part it should
    // leave alone fails the row.
    std::uint8_t h8;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Each row reaches a place, makes one call and compares the whole word. The table pins the rule
// between the modes: setting a step in one mode drops the other mode's step when that is still its
// calibration, but keeps a test or fine-tune step. STEP_SEQ_CALIBRATION set at H8Calibration
// leaves the H8 part at STEP_NONE, while set at H8Test it leaves STEP_H8_TEST.
class StepWordTest : public ShifterFixture, public ::testing::WithParamInterface<StepCase> {
protected:
    // The switch only records what the builder is to do; nothing is reached before Build() runs,
    // so a new place needs its case here and no dialog call of its own.
    void Reach(At at) {
        auto& b = Shifter();
        switch (at) {
            case At::H8Calibration:
            // Starts from the same state as H8Calibration, so the word holds a step before the
            // shifter goes. The expected all-none word therefore shows a real change and not a
            // word that was never set.
            case At::Unplugged:
                b.InStep(Step::Calibration);
                break;
            case At::H8Test:
                b.InStep(Step::Test);
                break;
            case At::H8FineTune:
                b.InStep(Step::FineTune);
                break;
            case At::SeqCalibration:
                b.Sequential().InStep(Step::Calibration);
                break;
            case At::SeqTest:
                b.Sequential().InStep(Step::Test);
                break;
            case At::BlankSerial:
                b.Serial(0).InStep(Step::Calibration);
                break;
        }
        b.Build();
        // Has to follow Build(), which is what brings the shifter and its step up; there would be
        // nothing to unplug before it.
        if (at == At::Unplugged) Unplug();
    }
};

TEST_P(StepWordTest, ChangesTheWord) {
    const StepCase& c = GetParam();
    Reach(c.at);
    switch (c.form) {
        case Form::Seq:
            // Steps are one byte wide, so the 32-bit table value is narrowed here and in the H8
            // case. The serial number below is passed whole, as 0xFFFFFFFF has to arrive with all
            // its bits.
            dlg->SetStepSeq(static_cast<std::uint8_t>(c.value));
            break;
        case Form::H8:
            dlg->SetStepH8(static_cast<std::uint8_t>(c.value));
            break;
        case Form::Serial:
            // Only a class of the number ends up in the word: 117250123 gives kPresent, while 0
            // and 0xFFFFFFFF both give kBlank. Without a shifter even 5 leaves kNone.
            dlg->UpdateSerialByte(c.value);
            break;
    }
    EXPECT_EQ(State().SerialByte(), c.serial);
    EXPECT_EQ(State().SeqStep(), c.seq);
    EXPECT_EQ(State().H8Step(), c.h8);
}

constexpr std::uint8_t kPresent = SERIAL_STATE_PRESENT;
constexpr std::uint8_t kBlank = SERIAL_STATE_BLANK;
constexpr std::uint8_t kNone = SERIAL_STATE_NONE;

// The sequential cases start after a mode change, which clears the whole
// word, its serial byte too.
INSTANTIATE_TEST_SUITE_P(
    Words, StepWordTest,
    ::testing::Values(StepCase{"SeqDropsUnfinishedH8Calibration", At::H8Calibration, Form::Seq,
                               STEP_SEQ_CALIBRATION, kPresent, STEP_SEQ_CALIBRATION, STEP_NONE},
                      StepCase{"SeqKeepsH8Test", At::H8Test, Form::Seq, STEP_SEQ_CALIBRATION,
                               kPresent, STEP_SEQ_CALIBRATION, STEP_H8_TEST},
                      StepCase{"SeqKeepsH8FineTune", At::H8FineTune, Form::Seq, STEP_SEQ_FINE_TUNE,
                               kPresent, STEP_SEQ_FINE_TUNE, STEP_H8_FINE_TUNE},
                      StepCase{"H8DropsUnfinishedSeqCalibration", At::SeqCalibration, Form::H8,
                               STEP_H8_CALIBRATION, kNone, STEP_NONE, STEP_H8_CALIBRATION},
                      StepCase{"H8KeepsSeqTest", At::SeqTest, Form::H8, STEP_H8_TEST, kNone,
                               STEP_SEQ_TEST, STEP_H8_TEST},
                      StepCase{"NoSerialNumberNoChangeSeq", At::BlankSerial, Form::Seq,
                               STEP_SEQ_CALIBRATION, kBlank, STEP_NONE, STEP_H8_CALIBRATION},
                      StepCase{"NoSerialNumberNoChangeH8", At::BlankSerial, Form::H8, STEP_H8_TEST,
                               kBlank, STEP_NONE, STEP_H8_CALIBRATION},
                      StepCase{"SeqWithoutShifter", At::Unplugged, Form::Seq, STEP_SEQ_CALIBRATION,
                               kNone, STEP_NONE, STEP_NONE},
                      StepCase{"H8WithoutShifter", At::Unplugged, Form::H8, STEP_H8_CALIBRATION,
                               kNone, STEP_NONE, STEP_NONE},
                      StepCase{"SerialPresent", At::BlankSerial, Form::Serial, 117250123, kPresent,
                               STEP_NONE, STEP_H8_CALIBRATION},
                      StepCase{"SerialZeroIsBlank", At::H8Calibration, Form::Serial, 0, kBlank,
                               STEP_NONE, STEP_H8_CALIBRATION},
                      StepCase{"SerialAllOnesIsBlank", At::H8Test, Form::Serial, 0xFFFFFFFF, kBlank,
                               STEP_NONE, STEP_H8_TEST},
                      StepCase{"SerialWithoutShifter", At::Unplugged, Form::Serial, 5, kNone,
                               STEP_NONE, STEP_NONE}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Adjust and ReTest -------------------------------------------------------

struct Press {
    // Also the suffix of the generated test name, so it has to be unique within its suite and made
    // of letters, digits or underscores.
    const char* name;
    bool sequential;
    const char* caption;
};
void PrintTo(const Press& c, std::ostream* os) { *os << c.name; }

// Moves the first fine-tune line one step in its own direction with the
// keys (the arrow across it is ignored).
void MoveALine(CZentraGearShiftDlg& d) {
    // The ASSERT macros need a function that returns void, and a failure leaves only this helper.
    // The caller runs on, so callers that depend on the move check Edited() themselves.
    ASSERT_TRUE(d.OnTuneKey(TuneKey::Tab, false));
    ASSERT_TRUE(d.OnTuneKey(TuneKey::Left, false));
    ASSERT_TRUE(d.OnTuneKey(TuneKey::Up, false));
}

class Buttons : public ShifterFixture, public ::testing::WithParamInterface<Press> {
protected:
    // The handlers behind Adjust and ReTest choose their action by the caption, so a test sets it
    // right before the call.
    void Caption(int id, const std::string& caption) { controls.SetText(id, caption); }
    // Well into the mode's steps: its fine-tune applied (values known, the
    // test passed, Skip's read no longer pending), then a line moved again
    // and the lever seen at 50, 60.
    void Progressed(bool sequential) {
        auto& b = Shifter().InStep(Step::FineTune);
        if (sequential) b.Sequential();
        b.Build();
        // Apply comes before the move because it clears the edited mark. With the two swapped the
        // Edited() check below would fail.
        dlg->OnButtonClicked(res::id::kApply);
        MoveALine(*dlg);
        Lever(50, 60);
        // Throws away what the setup sent, so that a later TakeOutput() holds only what the button
        // under test sent.
        TakeOutput();
        // These checks keep the tests honest: the buttons are expected to set Adjust, drop the
        // edit or reset the progress, and none of that would show if the state already looked so.
        ASSERT_FALSE(State().Steps().Adjust());
        ASSERT_TRUE(State().TuneEditor().Edited());
        ASSERT_NE(State().Steps().TestProgress(), -1);
    }
};

class AdjustCaption : public Buttons {};

// The comparison ignores case, and the result is a restart from nothing: samples, travel, zones
// and test state are emptied, and the progress goes back to -1, which is the value for a test not
// begun.
TEST_P(AdjustCaption, InAnyCaseRestartsTheCalibration) {
    const Press& c = GetParam();
    Progressed(c.sequential);
    Caption(res::id::kAdjust, c.caption);
    dlg->OnAdjust();
    const auto& d = State();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_EQ(d.Sampler().Samples(), 0);
    EXPECT_EQ(d.Sampler().Updates(), 0);
    // Only the first entry is checked here. The capture restart test in the tick tests shows the
    // same clearing with the other entries kept.
    EXPECT_EQ(d.Values().Tune()[0], 0);
    EXPECT_EQ(d.Values().SeqBound()[0], 0);
    // An inverted range, smallest above largest, stands for a travel in which no position has been
    // seen yet.
    EXPECT_EQ(d.SeqTravel().Min(), 9999);
    EXPECT_EQ(d.SeqTravel().Max(), -9999);
    EXPECT_EQ(d.SeqTravel().Y(), 0);
    EXPECT_EQ(d.Zones().Zones()[0].nRadius, 0);
    EXPECT_EQ(d.Steps().TestProgress(), -1);
    EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
    // Only the sequential calibration starts from an empty map.
    const std::uint32_t cell = d.Trace().Cell(60, 50);
    if (c.sequential) {
        EXPECT_EQ(cell, 0u);
    } else {
        // Tested as a bit, since the cell may carry other marks beside the lever's.
        EXPECT_NE(cell & TraceMap::kLeverMark, 0u);
    }
    // A restart is local to the dialog: no report goes to the shifter until the new calibration
    // has something to send.
    EXPECT_TRUE(TakeOutput().empty());
}

INSTANTIATE_TEST_SUITE_P(Captions, AdjustCaption,
                         ::testing::Values(Press{"H8", false, "Adjust"},
                                           Press{"H8Upper", false, "ADJUST"},
                                           Press{"H8Lower", false, "adjust"},
                                           Press{"Sequential", true, "Adjust"},
                                           Press{"SequentialUpper", true, "ADJUST"},
                                           Press{"SequentialLower", true, "adjust"}),
                         [](const auto& p) { return std::string(p.param.name); });

class OtherAdjustCaption : public Buttons {};

// Everything that is not the word Adjust takes this path. The match covers the whole caption and
// does not trim it: both "Adjust " with a space and the shortened "Adjus" load the stored values
// instead of restarting.
TEST_P(OtherAdjustCaption, LoadsTheStoredCalibration) {
    const Press& c = GetParam();
    Progressed(c.sequential);
    const int tune0 = State().Values().Tune()[0];
    // Must not be 0, or a kept value could not be told from the one a restart clears.
    ASSERT_NE(tune0, 0);
    Caption(res::id::kAdjust, c.caption);
    // The setup may have slept already, so only the difference counts as the button's own pause.
    const auto slept = clock.TotalSlept();
    dlg->OnAdjust();
    const auto& d = State();
    EXPECT_TRUE(d.Steps().Adjust());
    EXPECT_FALSE(d.TuneEditor().Edited());
    // Eight samples is a complete calibration, so the dialog goes on to the test without any lever
    // movement, in both modes.
    EXPECT_EQ(d.Sampler().Samples(), 8);
    EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
    // Gates are numbered through both modes: 0 to 7 belong to H8, 8 and 9 to sequential. The test
    // therefore begins at 0 or at 8.
    EXPECT_EQ(d.Steps().TestProgress(), c.sequential ? 8 : 0);
    EXPECT_EQ(d.Values().Tune()[0], tune0) << "kept until the stored values arrive";
    EXPECT_EQ(clock.TotalSlept() - slept, 500u);
    auto out = TakeOutput();
    ASSERT_EQ(out.size(), 3u);
    // In these reports byte 1 is the kind of command and byte 2 the register where one is named.
    // The live gain goes out first and the two reads follow, in whichever mode the button was
    // pressed.
    EXPECT_EQ(out[0][1], 8);     // live gain restore
    EXPECT_EQ(out[1][2], 0x76);  // H8 calibration block read
    EXPECT_EQ(out[2][2], 0x7E);  // sequential calibration block read
}

INSTANTIATE_TEST_SUITE_P(
    Captions, OtherAdjustCaption,
    ::testing::Values(Press{"H8Skip", false, "Skip"}, Press{"H8Empty", false, ""},
                      Press{"H8TrailingSpace", false, "Adjust "}, Press{"H8Cut", false, "Adjus"},
                      Press{"SequentialSkip", true, "Skip"}, Press{"SequentialEmpty", true, ""},
                      Press{"SequentialTrailingSpace", true, "Adjust "},
                      Press{"SequentialCut", true, "Adjus"}),
    [](const auto& p) { return std::string(p.param.name); });

class Skip : public ShifterFixture {};

TEST_F(Skip, ThenStoredValuesFillTheCalibration) {
    Shifter()
        .Calibrated({60, 190, 70, 100, 130, 80, 110, 140})
        .CalibratedSequential({170, 80})
        .InStep(Step::Test)
        .Build();
    const auto& d = State();
    // Values().Calib() keeps the order of the device and Values().Tune() the order of the drawn
    // lines. Tune takes entries 1, 0, 7, 6, 5, 4, 3, 2 of Calib: 190 comes from entry 1, 60 from
    // entry 0 and 140 from entry 7. All eight numbers differ, so any swapped pair shows.
    EXPECT_EQ(d.Values().Calib(), (std::array<int, 8>{60, 190, 70, 100, 130, 80, 110, 140}));
    EXPECT_EQ(d.Values().Tune(), (std::array<int, 8>{190, 60, 140, 110, 80, 130, 100, 70}));
    // The two sequential boundaries are not reordered.
    EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{170, 80}));
}

class ReTestCaption : public Buttons {};

TEST_P(ReTestCaption, RepeatsTheTestOfTheMode) {
    const Press& c = GetParam();
    Progressed(c.sequential);
    Caption(res::id::kReTest, c.caption);
    dlg->OnReTest();
    // Repeating the test gives up a moved line that was not applied; no separate undo is involved.
    EXPECT_FALSE(State().TuneEditor().Edited());
    EXPECT_EQ(State().Steps().TestLines(), (std::array<int, 10>{}));
    // Back to the first gate of the mode, 0 for H8 and 8 for sequential, with every pass count
    // cleared.
    EXPECT_EQ(State().Steps().TestProgress(), c.sequential ? 8 : 0);
}

INSTANTIATE_TEST_SUITE_P(Captions, ReTestCaption,
                         ::testing::Values(Press{"H8", false, "ReTest"},
                                           Press{"H8Upper", false, "RETEST"},
                                           Press{"H8Lower", false, "retest"},
                                           Press{"Sequential", true, "ReTest"},
                                           Press{"SequentialUpper", true, "RETEST"},
                                           Press{"SequentialLower", true, "retest"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Skip of the test, one gate already passed once: the mode's own gates
// count as passed, the other mode's stay as they were.
TEST_F(Skip, OfTheTestPassesTheTestOfTheModeOnly) {
    for (const bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "H8");
        // Drops the dialog of the previous round, so that its pass counts cannot leak into the
        // other mode's expectation.
        dlg.reset();
        auto& b = Shifter().InStep(Step::Test);
        if (sequential) b.Sequential();
        b.Build();
        // Gives one gate of the mode a count of 1. Skip has to set the counts to 2 and not add to
        // them, or this gate would end at 3.
        Gates({sequential ? 8 : 0});
        controls.SetText(res::id::kReTest, "Skip");
        dlg->OnReTest();
        EXPECT_EQ(State().Steps().TestLines(),
                  sequential ? (std::array<int, 10>{0, 0, 0, 0, 0, 0, 0, 0, 2, 2})
                             : (std::array<int, 10>{2, 2, 2, 2, 2, 2, 2, 2, 0, 0}));
        // One past the mode's last gate. The number alone is ambiguous: 8 is the end of the H8
        // test and also the start of the sequential one, so it has to be read together with the
        // mode.
        EXPECT_EQ(State().Steps().TestProgress(), sequential ? 10 : 8);
    }
}

// ---- Apply -----------------------------------------------------------------

// The shifter holds these (device order); the tune order is what is drawn.
constexpr std::array<std::uint8_t, 8> kHeldH8{60, 190, 70, 100, 130, 80, 110, 140};
// The same numbers as int, because std::array values compare only when their element types are
// equal and Calib() is compared as an array of int.
constexpr std::array<int, 8> kHeldH8Device{60, 190, 70, 100, 130, 80, 110, 140};

class Apply : public ShifterFixture {
protected:
    void MoveALine() {
        // The qualified name is needed: a plain MoveALine would find this member, which takes no
        // argument, and would not compile.
        korvex::testing::MoveALine(*dlg);
        ASSERT_TRUE(State().TuneEditor().Edited());
    }
};

TEST_F(Apply, InSequentialFineTuneStoresOnlyTheBoundaries) {
    // The H8 values are the shifter's, as the link start took none.
    Shifter()
        .Calibrated(kHeldH8)
        .CalibratedSequential({170, 75})
        .Sequential()
        .InStep(Step::FineTune)
        .Build();
    ASSERT_EQ(State().SeqStep(), STEP_SEQ_FINE_TUNE);
    // Taken before the move, so the later comparison covers both the edit and the store.
    const auto calib = State().Values().Calib();
    MoveALine();
    // Taken after the move: these are the boundaries the store is expected to send.
    const auto bounds = State().Values().SeqBound();
    TakeOutput();
    dlg->OnButtonClicked(res::id::kApply);
    const auto& d = State();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_FALSE(d.Gains().Valid()) << "the stored gains are the shifter's no more";
    EXPECT_EQ(d.Sampler().Samples(), 1);
    EXPECT_EQ(d.Values().Calib(), calib) << "the H8 values are left alone";
    EXPECT_NE(bounds, (std::array<int, 2>{170, 75})) << "a line moved";
    // A register write is laid out as 1, 3, register, number of values, values, then zeros up to
    // 12 bytes. Here the count is 2, in the H8 store it is 8. A second report of kind 11 follows
    // the write in both.
    EXPECT_EQ(TakeOutput(),
              (std::vector<Report>{{1, 3, 0x7E, 2, static_cast<std::uint8_t>(bounds[0]),
                                    static_cast<std::uint8_t>(bounds[1]), 0, 0, 0, 0, 0, 0},
                                   {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Apply, InH8FineTuneSendsTheEditedValuesInDeviceOrder) {
    // A sane shifter's values, within the lines' limits.
    Shifter().Calibrated({170, 86, 150, 110, 70, 150, 110, 70}).InStep(Step::FineTune).Build();
    // The fixture's values pass through the drawing order first, so the last device value, 70,
    // stands at index 2.
    EXPECT_EQ(State().Values().Tune(), (std::array<int, 8>{86, 170, 70, 110, 150, 70, 110, 150}));
    MoveALine();
    // The first line is the 1-3 boundary, the last value in device order.
    EXPECT_EQ(State().Values().Tune(), (std::array<int, 8>{86, 170, 71, 110, 150, 70, 110, 150}));
    dlg->OnButtonClicked(res::id::kApply);
    const auto& d = State();
    // The edit travels back through the reordering: 70 became 71 at index 2 of the tune order,
    // which is entry 7, the last, in device order.
    EXPECT_EQ(d.Values().Calib(), (std::array<int, 8>{170, 86, 150, 110, 70, 150, 110, 71}));
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_EQ(TakeOutput(),
              (std::vector<Report>{{1, 3, 0x76, 8, 170, 86, 150, 110, 70, 150, 110, 71},
                                   {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Apply, OutsideFineTuneOnlyMarksTheValuesSaved) {
    // The test step after Skip of the calibration (which sets Adjust).
    Shifter().Calibrated(kHeldH8).InStep(Step::Test).Build();
    // Makes sure the flag is set beforehand, so that its clearing can be credited to Apply.
    ASSERT_TRUE(State().Steps().Adjust());
    dlg->OnButtonClicked(res::id::kApply);
    const auto& d = State();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_EQ(d.Values().Calib(), kHeldH8Device);
    // The calibration values are unchanged and nothing is sent: Apply writes to the shifter only
    // in a fine-tune step.
    EXPECT_TRUE(TakeOutput().empty());
}

class AnalogMode : public ShifterFixture {};

TEST_F(AnalogMode, SendsTheBoxState) {
    Shifter().InStep(Step::Calibration).Build();
    controls.SetCheck(res::id::kAnalogMode, true);
    dlg->OnAnalogMode();
    controls.SetCheck(res::id::kAnalogMode, false);
    dlg->OnAnalogMode();
    // The value sent is the inverse of the box: checked sends 0, unchecked sends 1.
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 3, 0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                                 {1, 3, 0x6B, 1, 1, 0, 0, 0, 0, 0, 0, 0}}));
}

}  // namespace
}  // namespace korvex::testing
