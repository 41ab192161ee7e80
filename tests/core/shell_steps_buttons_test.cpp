// The step state word and the Adjust, ReTest, Apply and Analog Mode buttons.
#include <gtest/gtest.h>

#include <ostream>

#include "res/dialog_template.h"
#include "support/shell_fixture.h"
#include "support/shifter_fixture.h"

namespace korvex::testing {
namespace {

constexpr int kSeq = 0x400;

// ---- set step and serial byte ----------------------------------------------

// Where the user is when a step or the serial number comes in.
enum class At {
    H8Calibration,
    H8Test,
    H8FineTune,
    SeqCalibration,
    SeqTest,
    BlankSerial,
    Unplugged
};
enum class Form { Seq, H8, Serial };
struct StepCase {
    const char* name;
    At at;
    Form form;
    std::uint32_t value;  // step value, or serial value
    // The word's parts afterwards.
    std::uint8_t serial;
    std::uint8_t seq;
    std::uint8_t h8;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepWordTest : public ShifterFixture, public ::testing::WithParamInterface<StepCase> {
protected:
    void Reach(At at) {
        auto& b = Shifter();
        switch (at) {
            case At::H8Calibration:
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
        if (at == At::Unplugged) Unplug();
    }
};

TEST_P(StepWordTest, ChangesTheWord) {
    const StepCase& c = GetParam();
    Reach(c.at);
    switch (c.form) {
        case Form::Seq:
            dlg->SetStepSeq(static_cast<std::uint8_t>(c.value));
            break;
        case Form::H8:
            dlg->SetStepH8(static_cast<std::uint8_t>(c.value));
            break;
        case Form::Serial:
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

// ---- Adjust ----------------------------------------------------------------

class Buttons : public ShellFixture {
protected:
    void Caption(int id, const std::string& caption) { controls.SetText(id, caption); }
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
        d.Steps().SetTestProgress(5);
        d.Steps().FillTestLines(1);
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
    Reply(Reply(0x7E, 0, {60, 190, 70, 100, 130, 80, 110, 140}));
    Reply(Reply(0x86, 0, {170, 80}));
    EXPECT_EQ(D().Values().Calib(), (std::array<int, 8>{60, 190, 70, 100, 130, 80, 110, 140}));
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
    EXPECT_EQ(D().Steps().TestLines(), (std::array<int, 10>{2, 2, 2, 2, 2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(D().Steps().TestProgress(), 8);
    EXPECT_TRUE(D().TuneEditor().Edited()) << "a skipped test keeps the edits";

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
    d.Steps().SetWord(0x000D0804);  // both modes at their fine-tune step
    d.Steps().SetAdjust(true);
    d.TuneEditor().MarkEdited();
    d.Gains().Take(false, 0);
    d.Gains().NewLink();  // the registers hold an earlier link's reads
    d.Values().SetSeqBound({170, 75});
    d.Values().SetTune({190, 60, 140, 110, 80, 130, 100, 70});
    d.Values().EditCalib().fill(1);
    d.OnApply();
    EXPECT_FALSE(d.Steps().Adjust());
    EXPECT_TRUE(d.TuneEditor().Saved());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_FALSE(d.Gains().Valid());
    EXPECT_EQ(d.Sampler().Samples(), 1);
    EXPECT_EQ(d.Values().Calib()[0], 1) << "the H8 values are left alone";
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 3, 0x7E, 2, 170, 75, 0, 0, 0, 0, 0, 0},
                                                 {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(Buttons, ApplyInH8FineTuneSendsTheEditedValuesInDeviceOrder) {
    auto& d = D();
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
    EXPECT_TRUE(d.TuneEditor().Edited());
    EXPECT_EQ(d.Values().Calib()[0], 1);
    EXPECT_TRUE(TakeOutput().empty());
}

TEST_F(Buttons, AnalogModeSendsTheBoxState) {
    controls.SetCheck(res::id::kAnalogMode, true);
    D().OnAnalogMode();
    controls.SetCheck(res::id::kAnalogMode, false);
    D().OnAnalogMode();
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{{1, 3, 0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                                 {1, 3, 0x6B, 1, 1, 0, 0, 0, 0, 0, 0, 0}}));
}

}  // namespace
}  // namespace korvex::testing
