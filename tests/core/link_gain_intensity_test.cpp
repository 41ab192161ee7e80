// The gain table, the gain label and the live intensity.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "link/gain_table.h"
#include "res/dialog_template.h"
#include "support/dialog_fixture.h"
#include "support/fake_shifter.h"

namespace korvex::testing {
namespace {

// Checks the table in both directions: from a row to its code and percent, and from a code back to
// its row.
TEST(GainTable, EndsAndMiddleOfTheScale) {
    struct Case {
        int row;
        std::uint8_t code;
        double percent;
    };
    for (const Case& c : {Case{0, 0x1F, 31.3}, Case{22, 0x09, 100.0}, Case{24, 0x2F, 117.6},
                          Case{32, 0x4F, 210.5}, Case{44, 0x43, 571.5}}) {
        const auto& row = kGainTable[static_cast<std::size_t>(c.row)];
        EXPECT_EQ(row.code, c.code) << c.row;
        EXPECT_DOUBLE_EQ(row.percent, c.percent) << c.row;
        EXPECT_EQ(GainRowOfCode(c.code), c.row);
    }
    // Percent rises with the row, so the auto-intensity lowers the gain by
    // stepping the row down.
    for (std::size_t i = 1; i < kGainTable.size(); ++i) {
        // Strictly greater, so no two rows may share a percent either.
        EXPECT_GT(kGainTable[i].percent, kGainTable[i - 1].percent) << i;
    }
    // A code the table lacks gives -1. The lookup takes the whole number: 0x143 is not found,
    // although its low byte 0x43 is row 44.
    for (int code : {0, 32, 0x4E, 9999, -1, 0x143}) EXPECT_EQ(GainRowOfCode(code), -1) << code;
}

class GainLabel : public DialogFixture {
protected:
    std::string Label() { return controls.GetText(res::id::kGain); }
};

// The main product looks the code up and shows a percent, or n/a when it is not in the table. The
// alternative product shows the code itself, so 9 reads "100.0 %" on one and "9" on the other. A
// product ID of 0 behaves like the main product.
TEST_F(GainLabel, TextsForBothProducts) {
    struct Case {
        std::uint16_t bootPid;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, 9, "Gain: 100.0 %"},    {0xC17B, 0x43, "Gain: 571.5 %"}, {0xC17B, 0x1F, "Gain: 31.3 %"},
        {0xC17B, 0, "Gain: n/a"},   {0xC17B, 32, "Gain: n/a"},       {0xC17B, 9999, "Gain: n/a"},
        {0xC19D, 254, "Gain: 254"}, {0xC19D, 9999, "Gain: 9999"},    {0xC19D, 9, "Gain: 9"},
    };
    for (const auto& c : cases) {
        ProductReply(c.bootPid);
        dlg->UpdateGainLabel(c.code);
        EXPECT_EQ(Label(), c.text) << c.bootPid << " " << c.code;
    }
}

TEST_F(GainLabel, ReplacesTheTemplateTextOnceAndLeavesASteadyGainAlone) {
    Dialog();
    // The template has a space before the colon and the dialog's own text has none, which is why
    // even an unknown code causes one write.
    ASSERT_EQ(Label(), "Gain : n/a");
    // Later counts are compared with this one, so writes made while the dialog was set up do not
    // matter.
    const int before = controls.SetTextCount(res::id::kGain);

    dlg->UpdateGainLabel(9999);  // not in the table, yet differs from the template text
    EXPECT_EQ(Label(), "Gain: n/a");
    EXPECT_EQ(controls.SetTextCount(res::id::kGain), before + 1);

    dlg->UpdateGainLabel(0);  // another unknown code: same text, no rewrite
    dlg->UpdateGainLabel(9999);
    EXPECT_EQ(controls.SetTextCount(res::id::kGain), before + 1);

    // The second call brings the same gain and must not write, so two calls add one to the count.
    dlg->UpdateGainLabel(9);
    dlg->UpdateGainLabel(9);
    EXPECT_EQ(Label(), "Gain: 100.0 %");
    EXPECT_EQ(controls.SetTextCount(res::id::kGain), before + 2);
}

class Intensity : public DialogFixture {
protected:
    // Opens a link to the given product. The ID travels low byte first: 0xC17B is sent as 0x7B,
    // 0xC1. The logs are cleared last, leaving only what the test itself causes.
    CZentraGearShiftDlg& Link(std::uint16_t bootPid) {
        OpenFakeLink();
        Advance(5000);
        // The shifter's reply to the product-ID read.
        ReplyToDialog(ReplyReport(
            contract::reply::kProductId, contract::reply::kProductIdQualifier,
            {static_cast<std::uint8_t>(bootPid), static_cast<std::uint8_t>(bootPid >> 8)}));
        timers.ClearLog();
        diag.Clear();
        return *dlg;
    }
    // Expects exactly one report in the ring; with none it returns an empty report, which then
    // fails the comparison.
    Report Only() {
        auto out = TakeOutput();
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? Report{} : out.front();
    }
};

TEST_F(Intensity, MainProductSendsTheRowsGainCode) {
    struct Case {
        int value;
        std::uint8_t code;
        int storedRow;
    };
    // Values wrap round after 45 rows: 45 becomes row 0 and 89 becomes row 44. The row is what
    // gets stored, while its code goes to the shifter.
    for (const Case& c : {Case{44, 0x43, 44}, Case{45, 0x1F, 0}, Case{0, 0x1F, 0},
                          Case{22, 0x09, 22}, Case{89, 0x43, 44}}) {
        SCOPED_TRACE(c.value);
        auto& d = Link(0xC17B);
        d.Steps().SetWord(0x000B0004);
        // Set to 0 so that the comparison with the clock below proves the call wrote the time.
        d.Intensity().SetIntensityTime(0);
        d.SetIntensity(c.value);
        EXPECT_EQ(Only(), (Report{1, 8, 0x2D, 1, c.code, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(d.Intensity().Intensity(), c.storedRow);
        EXPECT_EQ(d.Intensity().IntensityTime(), clock.TimeGetTime());
        EXPECT_EQ(timers.Period(kTimerCaptureRestart), std::optional<std::uint32_t>(300u));
        // The line shows the value as passed in, before wrapping, and the step states as eight hex
        // digits.
        const std::string line = "**** --->>> set intensity to: " + std::to_string(c.value) +
                                 " with m_dwStepStates=0x000B0004\n";
        EXPECT_TRUE(diag.Contains(line));
        dlg.reset();
    }
}

// The report carries both gains, sequential first and H8 second. During H8 calibration the
// sequential byte stays at the stored 0x33, during sequential calibration the H8 byte stays at
// 0x44, and in the other steps listed both take the new value. There is no wrapping here: 200 is
// sent and stored as 200.
TEST_F(Intensity, AlternativeProductKeepsTheStoredGainOfTheModeNotBeingCalibrated) {
    struct Case {
        const char* name;
        std::uint32_t stepStates;
        int value;
        std::uint8_t seqByte;
        std::uint8_t h8Byte;
    };
    const Case cases[] = {
        {"H8 calibration", 0x000B0000, 200, 0x33, 200},
        {"sequential calibration", 0x00000600, 200, 200, 0x44},
        {"H8 test", 0x000C0000, 200, 200, 200},
        {"sequential fine-tune", 0x00000800, 200, 200, 200},
        {"no step", 0, 254, 254, 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = Link(0xC19D);
        // The shifter's replies to both stored-gain reads.
        ReplyToDialog(ReplyReport(contract::reply::kH8GainAlt, 0, {0x44}));
        ReplyToDialog(ReplyReport(contract::reply::kSeqGainAlt, 0, {0x33}));
        diag.Clear();
        d.Steps().SetWord(c.stepStates);
        d.SetIntensity(c.value);
        EXPECT_EQ(Only(), (Report{1, 12, c.seqByte, c.h8Byte, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(d.Intensity().Intensity(), c.value);
        EXPECT_EQ(d.Intensity().IntensityTime(), clock.TimeGetTime());
        EXPECT_TRUE(timers.Running(kTimerCaptureRestart));
        dlg.reset();
    }
}

TEST_F(Intensity, WithoutALinkNothingHappens) {
    auto& d = Dialog();
    // Recognisable values, set beforehand, show that the call leaves both the intensity and its
    // time untouched.
    d.Intensity().SetIntensity(7);
    d.Intensity().SetIntensityTime(123);
    // Drops whatever the dialog's creation logged, so the empty logs below speak for SetIntensity
    // alone.
    timers.ClearLog();
    diag.Clear();
    d.SetIntensity(44);
    EXPECT_TRUE(TakeOutput().empty());
    EXPECT_EQ(d.Intensity().Intensity(), 7);
    EXPECT_EQ(d.Intensity().IntensityTime(), 123u);
    EXPECT_FALSE(timers.Running(kTimerCaptureRestart));
    EXPECT_TRUE(timers.Log().empty());
    EXPECT_TRUE(diag.Lines().empty());
}

}  // namespace
}  // namespace korvex::testing
