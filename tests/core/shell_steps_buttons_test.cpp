// The step state word and the Adjust, ReTest, Apply and Analog Mode buttons.
#include <gtest/gtest.h>

#include <ostream>

#include "res/dialog_template.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// Button bit that puts the lever in sequential mode; the tests use 0 for H8 mode.
constexpr int kSeq = 0x400;

// ---- set step and serial byte ----------------------------------------------

enum class Form { Seq, H8, Serial };
// One change to the step word. Its bytes from high to low are a mark, the H8 step, the sequential
// step and the serial number state, so 0x000C0704 means H8 step 12, sequential step 7 and serial
// state 4.
struct StepCase {
    const char* name;
    std::uint32_t before;
    // Without a device each row expects the word to become 0, whatever it held before.
    bool deviceFound;
    Form form;
    std::uint32_t value;  // step value, or serial value
    std::uint32_t after;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepWordTest : public ShellFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepWordTest, ChangesTheWord) {
    const StepCase& c = GetParam();
    D().Shifter().SetFound(c.deviceFound);
    D().Steps().SetWord(c.before);
    switch (c.form) {
        case Form::Seq:
            D().SetStepSeq(static_cast<std::uint8_t>(c.value));
            break;
        case Form::H8:
            D().SetStepH8(static_cast<std::uint8_t>(c.value));
            break;
        case Form::Serial:
            D().UpdateSerialByte(c.value);
            break;
    }
    EXPECT_EQ(D().Steps().Word(), c.after) << std::hex << D().Steps().Word();
}

// Setting one mode's step drops the other mode's step only while that one is still at calibration:
// sequential step 6 turns 0x000B0004 into 0x00000604 because H8 step 11 is unfinished, while H8
// steps 12 and 13 stay. Serial state 3 blocks the step change, yet the top byte is cleared even
// then, as 0xFF000003 becomes 0x00000003. A serial number of 0 or 0xFFFFFFFF gives state 3, the
// other values in the rows give 4.
INSTANTIATE_TEST_SUITE_P(
    Words, StepWordTest,
    ::testing::Values(
        StepCase{"SeqDropsUnfinishedH8Calibration", 0x000B0004, true, Form::Seq, 6, 0x00000604},
        StepCase{"SeqKeepsH8Test", 0x000C0004, true, Form::Seq, 6, 0x000C0604},
        StepCase{"SeqKeepsH8FineTune", 0x000D0004, true, Form::Seq, 8, 0x000D0804},
        StepCase{"H8DropsUnfinishedSeqCalibration", 0x00000604, true, Form::H8, 11, 0x000B0004},
        StepCase{"H8KeepsSeqTest", 0x00000704, true, Form::H8, 12, 0x000C0704},
        StepCase{"NoSerialNumberNoChangeSeq", 0x00000003, true, Form::Seq, 6, 0x00000003},
        StepCase{"NoSerialNumberNoChangeH8", 0x000B0003, true, Form::H8, 12, 0x000B0003},
        StepCase{"MarkByteCleared", 0xFF0B0004, true, Form::Seq, 6, 0x00000604},
        StepCase{"MarkByteClearedWithoutSerial", 0xFF000003, true, Form::H8, 11, 0x00000003},
        StepCase{"SeqWithoutShifter", 0x000B0004, false, Form::Seq, 6, 0},
        StepCase{"H8WithoutShifter", 0x00000604, false, Form::H8, 11, 0},
        StepCase{"SerialPresent", 0x000B0000, true, Form::Serial, 117250123, 0x000B0004},
        StepCase{"SerialZeroIsBlank", 0x000B0004, true, Form::Serial, 0, 0x000B0003},
        StepCase{"SerialAllOnesIsBlank", 0x000B0004, true, Form::Serial, 0xFFFFFFFF, 0x000B0003},
        StepCase{"SerialMarkByteCleared", 0x12000000, true, Form::Serial, 5, 0x00000004},
        StepCase{"SerialWithoutShifter", 0x000B0004, false, Form::Serial, 5, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Adjust ----------------------------------------------------------------

class Buttons : public ShellFixture {
protected:
    // OnAdjust and OnReTest choose what to do from the button's current text, so a test sets it
    // before the call.
    void Caption(int id, const std::string& caption) { controls.SetText(id, caption); }
    // Puts a non-default value into the state that the buttons may clear, so a value found cleared
    // afterwards was cleared by the handler. It runs again before each press because the dialog is
    // kept between loop passes.
    void Progress() {
        auto& d = D();
        d.TuneEditor().MarkEdited();
        d.Sampler().SetSamples(5);
        d.Sampler().SetUpdates(2);
        d.Values().SetTune(0, 90);
        d.Values().SetSeqBound(0, 150);
        d.SeqTravel().SetTravel(10, 200, 100);
        auto zones = d.Zones().Zones();
        zones[0].nRadius = 7;
        d.Zones().Set(zones, d.Zones().Fitted());
        // 5 differs from -1, 0, 8 and 10, the values the handlers leave, so each outcome can be
        // told from no change.
        d.Steps().SetTestProgress(5);
        d.Steps().FillTestLines(1);
        // Read back as Cell(60, 50): the cell is addressed with the two coordinates swapped.
        d.Trace().MarkLever(50, 60);
    }
};

TEST_F(Buttons, AdjustCaptionInAnyCaseRestartsTheCalibration) {
    for (const char* caption : {"Adjust", "ADJUST", "adjust"}) {
        for (int mode : {0, kSeq}) {
            SCOPED_TRACE(std::string(caption) + (mode ? " sequential" : " H8"));
            D().Lever().SetButtons(mode);
            D().Steps().SetAdjust(true);
            Progress();
            Caption(res::id::kAdjust, caption);
            D().OnAdjust();
            auto& d = D();
            EXPECT_FALSE(d.Steps().Adjust());
            EXPECT_FALSE(d.TuneEditor().Edited());
            EXPECT_EQ(d.Sampler().Samples(), 0);
            EXPECT_EQ(d.Sampler().Updates(), 0);
            EXPECT_EQ(d.Values().Tune()[0], 0);
            EXPECT_EQ(d.Values().SeqBound()[0], 0);
            // A minimum above the maximum stands for a range with nothing measured yet.
            EXPECT_EQ(d.SeqTravel().Min(), 9999);
            EXPECT_EQ(d.SeqTravel().Max(), -9999);
            EXPECT_EQ(d.SeqTravel().Y(), 0);
            EXPECT_EQ(d.Zones().Zones()[0].nRadius, 0);
            EXPECT_EQ(d.Steps().TestProgress(), -1);
            EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
            // Only the sequential calibration starts from an empty map.
            EXPECT_EQ(d.Trace().Cell(60, 50), mode ? 0u : TraceMap::kLeverMark);
            EXPECT_TRUE(TakeOutput().empty());
        }
    }
}

// The whole text must match apart from case: "Adjust " with its trailing space and the cut "Adjus"
// both count as a skip.
TEST_F(Buttons, AnyOtherAdjustCaptionLoadsTheStoredCalibration) {
    for (const char* caption : {"Skip", "", "Adjust ", "Adjus"}) {
        for (int mode : {0, kSeq}) {
            SCOPED_TRACE(std::string("'") + caption + (mode ? "' sequential" : "' H8"));
            D().Lever().SetButtons(mode);
            D().Steps().SetAdjust(false);
            D().Gains().Take(false, 0);
            D().Gains().Take(true, 0);
            D().Gains().MarkStale();  // read, but not to be given back
            Progress();
            Caption(res::id::kAdjust, caption);
            const auto slept = clock.TotalSlept();
            D().OnAdjust();
            auto& d = D();
            EXPECT_TRUE(d.Steps().Adjust());
            EXPECT_FALSE(d.TuneEditor().Edited());
            // Eight is the count of a complete calibration; the stored values take the place of
            // measured ones.
            EXPECT_EQ(d.Sampler().Samples(), 8);
            EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
            EXPECT_EQ(d.Steps().TestProgress(), mode ? 8 : 0);
            EXPECT_EQ(d.Values().Tune()[0], 90) << "kept until the stored values arrive";
            EXPECT_EQ(clock.TotalSlept() - slept, 500u);
            auto out = TakeOutput();
            ASSERT_EQ(out.size(), 3u);
            EXPECT_EQ(out[0][1], 8);     // live gain restore
            EXPECT_EQ(out[1][2], 0x76);  // H8 calibration block read
            EXPECT_EQ(out[2][2], 0x7E);  // sequential calibration block read
        }
    }
}

TEST_F(Buttons, SkipThenStoredValuesFillTheCalibration) {
    Caption(res::id::kAdjust, "Skip");
    D().OnAdjust();
    // A reply's register is the request's plus 8: the block read at 0x76 is answered as 0x7E, and
    // the one at 0x7E as 0x86.
    Reply(Reply(0x7E, 0, {60, 190, 70, 100, 130, 80, 110, 140}));
    Reply(Reply(0x86, 0, {170, 80}));
    EXPECT_EQ(D().Values().Calib(), (std::array<int, 8>{60, 190, 70, 100, 130, 80, 110, 140}));
    // The device order becomes the tune order by swapping the first two values and reversing the
    // other six: 60, 190 turn into 190, 60, and the last value, 140, comes third.
    EXPECT_EQ(D().Values().Tune(), (std::array<int, 8>{190, 60, 140, 110, 80, 130, 100, 70}));
    EXPECT_EQ(D().Values().SeqBound(), (std::array<int, 2>{170, 80}));
}

// ---- ReTest ----------------------------------------------------------------

TEST_F(Buttons, ReTestRepeatsTheTestOfTheMode) {
    for (const char* caption : {"ReTest", "RETEST", "retest"}) {
        for (int mode : {0, kSeq}) {
            SCOPED_TRACE(std::string(caption) + (mode ? " sequential" : " H8"));
            D().Lever().SetButtons(mode);
            Progress();
            Caption(res::id::kReTest, caption);
            D().OnReTest();
            EXPECT_FALSE(D().TuneEditor().Edited());
            EXPECT_EQ(D().Steps().TestLines(), (std::array<int, 10>{}));
            EXPECT_EQ(D().Steps().TestProgress(), mode ? 8 : 0);
        }
    }
}

TEST_F(Buttons, ReTestSkipPassesTheTestOfTheModeOnly) {
    Caption(res::id::kReTest, "Skip");
    Progress();
    D().Lever().SetButtons(0);
    D().OnReTest();
    // Passed lines become 2; the sequential pair keeps the 1 from Progress, and the progress moves
    // past the eight H8 lines.
    EXPECT_EQ(D().Steps().TestLines(), (std::array<int, 10>{2, 2, 2, 2, 2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(D().Steps().TestProgress(), 8);
    EXPECT_TRUE(D().TuneEditor().Edited()) << "a skipped test keeps the edits";

    // Fills the lines with 1 again; otherwise the 2s from the H8 half would still stand in the
    // first eight.
    Progress();
    D().Lever().SetButtons(kSeq);
    D().OnReTest();
    EXPECT_EQ(D().Steps().TestLines(), (std::array<int, 10>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(D().Steps().TestProgress(), 10);
    EXPECT_TRUE(D().TuneEditor().Edited());
}

// ---- Apply -----------------------------------------------------------------

TEST_F(Buttons, ApplyInSequentialFineTuneStoresOnlyTheBoundaries) {
    auto& d = D();
    // This test sets no lever mode, so the word alone picks the write: sequential step 8 goes
    // before H8 step 13.
    d.Steps().SetWord(0x000D0804);  // both modes at their fine-tune step
    d.Steps().SetAdjust(true);
    d.TuneEditor().MarkEdited();
    d.Gains().Take(false, 0);
    d.Gains().NewLink();  // the registers hold an earlier link's reads
    d.Values().SetSeqBound({170, 75});
    d.Values().SetTune({190, 60, 140, 110, 80, 130, 100, 70});
    // Differs from what the tune values would convert to (60 for the first), so a needless
    // conversion would show.
    d.Values().EditCalib().fill(1);
    d.OnApply();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_FALSE(d.Gains().Valid());
    EXPECT_EQ(d.Sampler().Samples(), 1);
    EXPECT_EQ(d.Values().Calib()[0], 1) << "the H8 values are left alone";
    // A write is report id 1, kind 3, the register, the byte count and the data, padded with zeros
    // to 12 bytes.
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 3, 0x7E, 2, 170, 75, 0, 0, 0, 0, 0, 0},
                                                 {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Buttons, ApplyInH8FineTuneSendsTheEditedValuesInDeviceOrder) {
    auto& d = D();
    // H8 step 13 is fine-tune but sequential step 7 is not, so the H8 block is written.
    d.Steps().SetWord(0x000D0704);
    d.TuneEditor().MarkEdited();
    d.Values().SetTune({190, 60, 140, 110, 80, 130, 100, 70});
    d.OnApply();
    EXPECT_EQ(d.Values().Calib(), (std::array<int, 8>{60, 190, 70, 100, 130, 80, 110, 140}));
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_EQ(TakeOutput(),
              (std::vector<Report>{{1, 3, 0x76, 8, 60, 190, 70, 100, 130, 80, 110, 140},
                                   {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Buttons, ApplyOutsideFineTuneOnlyMarksTheValuesSaved) {
    auto& d = D();
    d.Steps().SetWord(0x000C0704);
    d.Steps().SetAdjust(true);
    d.TuneEditor().MarkEdited();
    d.Values().EditCalib().fill(1);
    d.OnApply();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_TRUE(d.TuneEditor().Saved());
    // Saved and edited are separate flags: with nothing written, the edited flag stays.
    EXPECT_TRUE(d.TuneEditor().Edited());
    EXPECT_EQ(d.Values().Calib()[0], 1);
    EXPECT_TRUE(TakeOutput().empty());
}

TEST_F(Buttons, AnalogModeSendsTheBoxState) {
    // The data byte is the inverse of the box: checked sends 0, unchecked sends 1.
    controls.SetCheck(res::id::kAnalogMode, true);
    D().OnAnalogMode();
    controls.SetCheck(res::id::kAnalogMode, false);
    D().OnAnalogMode();
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 3, 0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                                 {1, 3, 0x6B, 1, 1, 0, 0, 0, 0, 0, 0, 0}}));
}

}  // namespace
}  // namespace korvex::testing
