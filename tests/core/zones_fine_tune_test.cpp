/*
 * Checks the fine-tune lines at three levels: the limit functions on plain arrays, the dialog's
 * mouse handlers, and the bytes that Apply queues for the device. A move without the button
 * selects a line in reach, a press fixes the start of a drag, and held moves shift the value by
 * the pointer's distance from that start before the limit rules correct it. Selection, edited flag
 * and working values live in the dialog, so a table test that loops over its cases drops the
 * dialog before each one. The step word decides which set of lines the mouse works on, and outside
 * the fine-tune steps no value may change.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "link/tune_limits.h"
#include "support/dialog_fixture.h"

namespace korvex {
namespace {

// ---- the limit rules on their own -----------------------------------------

// Tune order: even limit, odd limit, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3.
using Tune = std::array<int, 8>;

// One call of the H8 limiter: the values going in, the selected line, and the whole array expected
// back, so that a neighbour moved by mistake fails the case too.
struct H8LimitCase {
    const char* name;
    Tune before;
    int line;
    Tune after;
};

class H8Limits : public ::testing::TestWithParam<H8LimitCase> {};

// The limiter works in place and corrects the selected entry alone. When two lines are too close,
// the selected one gives way and the other keeps its value.
TEST_P(H8Limits, MoveOnlyTheSelectedLine) {
    Tune t = GetParam().before;
    LimitH8Line(t, GetParam().line);
    EXPECT_EQ(t, GetParam().after);
}

// The gap is 10 and the bounds are 10 and 245, but their priority differs by kind of line. For a
// boundary the bound has the last word: 6-R at 12 under 4-6 at 15 goes to 5 for the gap, then up
// to 10. For the even and odd limits the gap has the last word: even at 30 under odd at 15 ends at
// 5, below the bound. Between two boundaries the upper gap beats the lower: 65 between 60 and 75
// rises to 70, then returns to 65.
INSTANTIATE_TEST_SUITE_P(Rules, H8Limits,
                         ::testing::Values(H8LimitCase{"InOrderUnchanged",
                                                       {100, 150, 60, 110, 160, 70, 120, 170},
                                                       1,
                                                       {100, 150, 60, 110, 160, 70, 120, 170}},
                                           H8LimitCase{"LowerGapRaises",
                                                       {100, 150, 60, 65, 160, 70, 120, 170},
                                                       1,
                                                       {100, 150, 60, 70, 160, 70, 120, 170}},
                                           H8LimitCase{"UpperGapWinsOverLowerGap",
                                                       {100, 150, 60, 65, 75, 70, 120, 170},
                                                       1,
                                                       {100, 150, 60, 65, 75, 70, 120, 170}},
                                           H8LimitCase{"BoundWinsOverGapAtTheBottom",
                                                       {100, 150, 12, 15, 160, 70, 120, 170},
                                                       0,
                                                       {100, 150, 10, 15, 160, 70, 120, 170}},
                                           H8LimitCase{"BoundWinsOverGapAtTheTop",
                                                       {100, 150, 60, 240, 200, 70, 120, 170},
                                                       2,
                                                       {100, 150, 60, 240, 245, 70, 120, 170}},
                                           H8LimitCase{"TopBound",
                                                       {100, 150, 60, 110, 250, 70, 120, 170},
                                                       2,
                                                       {100, 150, 60, 110, 245, 70, 120, 170}},
                                           H8LimitCase{"ChainsAreIndependent",
                                                       {100, 150, 60, 110, 160, 50, 120, 170},
                                                       3,
                                                       {100, 150, 60, 110, 160, 50, 120, 170}},
                                           H8LimitCase{"OddChainBottom",
                                                       {100, 150, 60, 110, 160, 5, 120, 170},
                                                       3,
                                                       {100, 150, 60, 110, 160, 10, 120, 170}},
                                           H8LimitCase{"OddChainMiddle",
                                                       {100, 150, 60, 110, 160, 70, 175, 170},
                                                       4,
                                                       {100, 150, 60, 110, 160, 70, 160, 170}},
                                           H8LimitCase{"OddChainTop",
                                                       {100, 150, 60, 110, 160, 70, 120, 125},
                                                       5,
                                                       {100, 150, 60, 110, 160, 70, 120, 130}},
                                           H8LimitCase{"EvenLimitGapWinsOverBound",
                                                       {30, 15, 60, 110, 160, 70, 120, 170},
                                                       6,
                                                       {5, 15, 60, 110, 160, 70, 120, 170}},
                                           H8LimitCase{"EvenLimitBound",
                                                       {4, 150, 60, 110, 160, 70, 120, 170},
                                                       6,
                                                       {10, 150, 60, 110, 160, 70, 120, 170}},
                                           H8LimitCase{"OddLimitBound",
                                                       {100, 250, 60, 110, 160, 70, 120, 170},
                                                       7,
                                                       {100, 245, 60, 110, 160, 70, 120, 170}},
                                           H8LimitCase{"OddLimitGapWinsOverBound",
                                                       {240, 250, 60, 110, 160, 70, 120, 170},
                                                       7,
                                                       {240, 250, 60, 110, 160, 70, 120, 170}},
                                           H8LimitCase{"NoLineNoChange",
                                                       {0, 0, 0, 0, 0, 0, 0, 0},
                                                       -1,
                                                       {0, 0, 0, 0, 0, 0, 0, 0}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SequentialLimits, BoundFirstThenGap) {
    struct {
        int down, up, line, expectDown, expectUp;
    } cases[] = {
        {250, 100, 0, 245, 100}, {105, 100, 0, 110, 100}, {250, 240, 0, 250, 240},
        {100, 5, 1, 100, 10},    {100, 95, 1, 100, 90},   {12, 5, 1, 12, 2},
        {300, -4, 5, 300, -4},  // not a sequential line
    };
    for (const auto& c : cases) {
        std::array<int, 2> b{c.down, c.up};
        LimitSequentialLine(b, c.line);
        // Both values are compared in each case, so the line that was not selected is shown to
        // stay put.
        EXPECT_EQ(b[0], c.expectDown) << c.down << "/" << c.up << " line " << c.line;
        EXPECT_EQ(b[1], c.expectUp) << c.down << "/" << c.up << " line " << c.line;
    }
}

// ---- the mouse handlers ----------------------------------------------------

// Lines at these values: vertical lines at x = 275 - value, the limits at
// y = 277 - value. 6-R 215, 4-6 205, 2-4 115, 5-7 195, 3-5 155, 1-3 105;
// even limit y 177, odd limit y 127.
constexpr Tune kTune{100, 150, 60, 70, 160, 80, 120, 170};

// Puts the dialog straight into a fine-tune step with known values, without going through
// calibration and test first. Hover and Drag use the dialog pointer directly, so H8 or Sequential
// has to come before them.
class FineTune : public testing::DialogFixture {
protected:
    CZentraGearShiftDlg& H8(const Tune& tune = kTune) {
        auto& d = Unscaled();
        // The step word holds the H8 step in bits 16 and up and the sequential step in the byte at
        // bit 8. The sequential byte is set to its test step here, so only the H8 lines can be
        // edited.
        d.Steps().SetWord((STEP_H8_FINE_TUNE << 16) | (STEP_SEQ_TEST << 8));
        d.Values().SetTune(tune);
        return d;
    }
    CZentraGearShiftDlg& Sequential(int down, int up) {
        auto& d = Unscaled();
        // Both bytes are in their fine-tune step here, so the tests using this setup also show
        // that the sequential lines win over the H8 lines.
        d.Steps().SetWord((STEP_H8_FINE_TUNE << 16) | (STEP_SEQ_FINE_TUNE << 8));
        d.Lever().SetButtons(0x400);
        d.Values().SetSeqBound({down, up});
        return d;
    }
    CZentraGearShiftDlg& Unscaled() {
        auto& d = Dialog();
        // With a scale of 1, window coordinates equal panel coordinates, and the pixel positions
        // in the tests can be read directly against the line positions given above.
        d.SetScale(1.0, 1.0);
        return d;
    }
    void Hover(int x, int y) { dlg->OnMouseMove(0, x, y); }
    // The button state comes from the flags of the move itself, so a Drag counts as held even if
    // no press was sent before it.
    void Drag(int x, int y) { dlg->OnMouseMove(kMouseLeftButton, x, y); }
};

// A pointer position and the line it should select, with -1 for none. Sequential cases use down
// 150 and up 100, which puts their lines at x 125 and x 175.
struct HoverCase {
    const char* name;
    bool sequential;
    int xs, ys;
    int selected;
};

class FineTuneHover : public FineTune, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(FineTuneHover, SelectsTheNearestLineInReach) {
    const HoverCase& c = GetParam();
    auto& d = c.sequential ? Sequential(150, 100) : H8();
    const auto tune = d.Values().Tune();
    const auto seq = d.Values().SeqBound();
    Hover(c.xs, c.ys);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), c.selected);
    // The hand cursor must appear exactly when a line is selected, as it tells the user that the
    // line can be dragged.
    EXPECT_EQ(window.m_handCursors > 0, c.selected >= 0);
    // The values conform to the rules, so nothing moves and nothing is edited.
    EXPECT_EQ(d.Values().Tune(), tune);
    EXPECT_EQ(d.Values().SeqBound(), seq);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

// Vertical lines can only be hit on their own side of the limit row: the even ones from y 176
// down, the odd ones up to y 124. At (215, 175) the pointer is exactly on the 6-R column, yet the
// even limit at row 177 is selected. The limits in turn react only between columns 21 and 275.
INSTANTIATE_TEST_SUITE_P(
    Points, FineTuneHover,
    ::testing::Values(HoverCase{"NinePixelsSelects", false, 224, 250, 0},
                      HoverCase{"TenPixelsDoesNot", false, 225, 250, -1},
                      HoverCase{"EqualDistanceLowerIndex", false, 210, 250, 0},
                      HoverCase{"NearerWins", false, 209, 250, 1},
                      HoverCase{"EvenBoundariesNotAtTheEvenLimitRow", false, 215, 175, 6},
                      HoverCase{"EvenBoundariesBelowTheEvenLimitRow", false, 215, 176, 0},
                      HoverCase{"OddBoundariesAboveTheOddLimitRow", false, 195, 124, 3},
                      HoverCase{"OddBoundariesNotAtTheOddLimitRow", false, 195, 125, 7},
                      HoverCase{"LimitsNotLeftOfTheMap", false, 20, 177, -1},
                      HoverCase{"LimitsFromColumn21", false, 21, 177, 6},
                      HoverCase{"LimitsUpToColumn275", false, 275, 177, 6},
                      HoverCase{"LimitsNotRightOfTheMap", false, 276, 177, -1},
                      HoverCase{"VerticalBeforeHorizontalAtEqualDistance", false, 213, 179, 0},
                      HoverCase{"HorizontalWhenNearer", false, 212, 178, 6},
                      HoverCase{"SequentialDownLine", true, 116, 30, 0},
                      HoverCase{"SequentialUpLine", true, 180, 270, 1},
                      HoverCase{"SequentialIgnoresH8Lines", true, 215, 250, -1}),
    [](const auto& row) { return std::string(row.param.name); });

// Window positions are divided by the scale and cut, not rounded. Rounding would turn 224.8 into
// 225, ten pixels from the press at 215, and give 50 instead of 51.
TEST_F(FineTune, PanelPositionsAreTruncatedFromTheScale) {
    auto& d = H8();
    d.SetScale(1.25, 0.985);
    Hover(269, 246);  // 215.2, 249.7 -> 215, 249: on line 0
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 0);
    d.OnLButtonDown(kMouseLeftButton, 269, 246);
    Drag(281, 246);  // 224.8 -> 224: nine panel pixels to the right
    EXPECT_EQ(d.Values().Tune()[2], 51);
}

// Distances count from the press at x 205, where 4-6 was 70: x 200 gives 75, and x 230 gives 45,
// which the gap above 6-R raises to 70.
TEST_F(FineTune, DragMovesTheLineWithinItsRules) {
    auto& d = H8();
    Hover(205, 250);  // line 1 (4-6)
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 1);
    d.OnLButtonDown(kMouseLeftButton, 205, 250);
    Drag(200, 250);
    EXPECT_EQ(d.Values().Tune()[3], 75);
    EXPECT_TRUE(d.TuneEditor().Edited());
    Drag(230, 250);  // 45: below 6-R + 10
    EXPECT_EQ(d.Values().Tune()[3], 70);
    EXPECT_EQ(d.Values().Tune()[2], 60);  // the neighbour never moves

    // No release was sent for the first drag. A move without the button is enough to end it and to
    // select another line.
    Hover(100, 177);  // line 6 (even limit)
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 6);
    d.OnLButtonDown(kMouseLeftButton, 100, 177);
    Drag(100, 170);
    EXPECT_EQ(d.Values().Tune()[0], 107);
    Drag(100, 160);
    EXPECT_EQ(d.Values().Tune()[0], 117);
    Drag(100, 120);  // 157: held at odd limit - 10
    EXPECT_EQ(d.Values().Tune()[0], 140);
}

// The band of rows that react runs from 23 to 277. Leaving it drops the selection only while no
// button is held; a drag goes on outside, so x 220 still lowers 6-R from 60 to 55.
TEST_F(FineTune, BandEdges) {
    struct {
        const char* name;
        int ys;
        bool held;
        int selected;
        int value;  // 6-R after the move
    } cases[] = {
        {"above without button drops the selection", 22, false, -1, 60},
        {"below without button drops the selection", 278, false, -1, 60},
        {"above with button keeps dragging", 22, true, 0, 55},
        {"below with button keeps dragging", 278, true, 0, 55},
        {"top row is inside", 23, true, 0, 55},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case keeps the selection and the press point of the previous one
        // from leaking in.
        dlg.reset();
        auto& d = H8();
        Hover(215, 250);
        ASSERT_EQ(d.TuneEditor().SelectedLine(), 0);
        if (c.held) d.OnLButtonDown(kMouseLeftButton, 215, 250);
        d.OnMouseMove(c.held ? kMouseLeftButton : 0, 220, c.ys);
        EXPECT_EQ(d.TuneEditor().SelectedLine(), c.selected) << c.name;
        EXPECT_EQ(d.Values().Tune()[2], c.value) << c.name;
    }
}

// The even limit of 5 is below its bound of 10, so any limiting done for these moves would show as
// a changed value.
TEST_F(FineTune, OutsideTheBandWithoutSelectionNothingHappens) {
    auto& d = H8({5, 150, 60, 70, 160, 80, 120, 170});  // even limit breaks its bound
    // Starts from no selection explicitly, so that the result depends on the two moves alone.
    d.TuneEditor().Select(-1);
    Hover(100, 278);
    Drag(100, 10);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    EXPECT_EQ(d.Values().Tune()[0], 5);
}

// The hit row of a limit lies 5 pixels above its drawn line: a click there
// must not move the line, and a drag moves it by the pointer's movement, not
// to the row under the pointer.
TEST_F(FineTune, AClickWithoutMovementChangesNothing) {
    struct {
        const char* name;
        int x, y;  // where the line is taken
        int line;
        int tuneIndex;
        int value;
    } cases[] = {
        {"even limit, on its hit row", 100, 177, 6, 0, 100},
        {"even limit, on its drawn line", 100, 182, 6, 0, 100},
        {"odd limit, off its hit row", 100, 130, 7, 1, 150},
        {"boundary 2-4, beside it", 118, 250, 2, 4, 160},
    };
    for (const auto& c : cases) {
        dlg.reset();
        auto& d = H8();
        Hover(c.x, c.y);
        ASSERT_EQ(d.TuneEditor().SelectedLine(), c.line) << c.name;
        d.OnLButtonDown(kMouseLeftButton, c.x, c.y);
        d.OnLButtonUp(0, c.x, c.y);
        EXPECT_EQ(d.Values().Tune()[c.tuneIndex], c.value) << c.name;
        EXPECT_FALSE(d.TuneEditor().Edited()) << c.name;

        // A held move that does not leave the press point changes nothing
        // either; three pixels down lowers the value by three.
        d.OnLButtonDown(kMouseLeftButton, c.x, c.y);
        Drag(c.x, c.y);
        EXPECT_EQ(d.Values().Tune()[c.tuneIndex], c.value) << c.name;
        EXPECT_FALSE(d.TuneEditor().Edited()) << c.name;
        const bool horizontal = c.line >= 6;
        Drag(horizontal ? c.x : c.x + 3, horizontal ? c.y + 3 : c.y);
        EXPECT_EQ(d.Values().Tune()[c.tuneIndex], c.value - 3) << c.name;
        EXPECT_TRUE(d.TuneEditor().Edited()) << c.name;
    }
}

// The highlight shows the line being moved, then the line under the pointer:
// when the drag ends, the limits may have left the line far from it.
TEST_F(FineTune, TheHighlightEndsWithTheDragAndWithApply) {
    struct {
        const char* name;
        int releaseX;  // the drag of line 1 (4-6, at x 205) ends here
        int value;     // 4-6 then
        int selected;  // after the release
    } cases[] = {
        {"released on the line", 200, 75, 1},
        {"held back by 6-R + 10, released far off", 235, 70, -1},
    };
    for (const auto& c : cases) {
        dlg.reset();
        auto& d = H8();
        Hover(205, 250);
        ASSERT_EQ(d.TuneEditor().SelectedLine(), 1) << c.name;
        d.OnLButtonDown(kMouseLeftButton, 205, 250);
        Drag(c.releaseX, 250);
        d.OnLButtonUp(0, c.releaseX, 250);
        EXPECT_EQ(d.Values().Tune()[3], c.value) << c.name;
        EXPECT_EQ(d.TuneEditor().SelectedLine(), c.selected) << c.name;
    }

    // Apply stores the lines: none stays highlighted.
    auto& d = H8();
    Hover(205, 250);
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 1);
    d.OnApply();
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
}

TEST_F(FineTune, ADragWhosePressWasNotSeenCountsFromItsFirstMove) {
    auto& d = H8();
    Hover(115, 250);  // line 2 (2-4)
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 2);
    Drag(27, 250);  // first held move: taken as the start
    EXPECT_EQ(d.Values().Tune()[4], 160);
    Drag(37, 250);
    EXPECT_EQ(d.Values().Tune()[4], 150);
}

TEST_F(FineTune, PressWithoutALineOfTheStepChangesNothing) {
    auto& d = Sequential(150, 100);
    d.TuneEditor().Select(5);  // left over from the H8 step
    d.OnLButtonDown(kMouseLeftButton, 10, 250);
    EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{150, 100}));
    EXPECT_EQ(d.Values().Tune(), Tune{});
    EXPECT_FALSE(d.TuneEditor().Edited());
}

TEST_F(FineTune, HoverCorrectsAReceivedValueWithoutMarkingAnEdit) {
    auto& d = H8({5, 150, 60, 70, 160, 80, 120, 170});
    Hover(100, 272);  // on line 6 at its received value 5
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 6);
    EXPECT_EQ(d.Values().Tune()[0], 10);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

TEST_F(FineTune, SequentialLinesTakePrecedenceAndKeepTheirGap) {
    auto& d = Sequential(150, 100);
    Hover(125, 100);  // down line
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 0);
    d.OnLButtonDown(kMouseLeftButton, 125, 100);
    Drag(170, 100);  // 105: kept 10 above up
    EXPECT_EQ(d.Values().SeqBound()[0], 110);
    Drag(20, 100);  // 255: at most 245
    EXPECT_EQ(d.Values().SeqBound()[0], 245);
    EXPECT_EQ(d.Values().Tune(), Tune{});  // the H8 step byte is 13 too, but untouched
    EXPECT_TRUE(d.TuneEditor().Edited());
}

TEST_F(FineTune, OutsideTheFineTuneStepsNoValueChanges) {
    const std::uint32_t words[] = {
        0,
        (STEP_H8_CALIBRATION << 16) | (STEP_SEQ_CALIBRATION << 8),
        (STEP_H8_TEST << 16) | (STEP_SEQ_TEST << 8),
        (STEP_H8_TEST << 16) | (STEP_SEQ_TEST << 8) | SERIAL_STATE_PRESENT,
        STEP_H8_FINE_TUNE << 8,  // 13 in the sequential byte is no step of it
    };
    for (std::uint32_t word : words) {
        dlg.reset();
        auto& d = Unscaled();
        d.Steps().SetWord(word);
        d.Values().SetTune({5, 250, 60, 65, 250, 80, 120, 170});  // breaks several rules
        d.Values().SetSeqBound({250, 5});
        for (int line = -1; line < 8; ++line) {
            d.TuneEditor().Select(line);
            Hover(215, 250);
            // A selection left over from a fine-tune step is not kept highlighted.
            EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
            d.TuneEditor().Select(line);
            Drag(100, 100);
            d.TuneEditor().Select(line);
            d.OnLButtonDown(kMouseLeftButton, 100, 100);
        }
        EXPECT_EQ(d.Values().Tune(), (Tune{5, 250, 60, 65, 250, 80, 120, 170})) << std::hex << word;
        EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{250, 5})) << std::hex << word;
        EXPECT_FALSE(d.TuneEditor().Edited());
    }
}

// Working values are plain ints (a value received from the shifter is not
// limited until its line is selected); what Apply sends must still be a
// byte each, never a wrapped one.
class FineTuneApply : public FineTune {
protected:
    // The first queued register write to the given register.
    std::vector<std::uint8_t> WriteTo(std::uint8_t reg) {
        for (const auto& r : TakeOutput()) {
            if (r.size() > 3 && r[1] == 3 && r[2] == reg) return r;
        }
        return {};
    }
};

TEST_F(FineTuneApply, H8ValuesOutOfByteRangeAreClamped) {
    OpenFakeLink();
    auto& d = H8();
    d.Values().SetTune(0, 260);
    d.Values().SetTune(4, -3);
    d.TuneEditor().MarkEdited();
    TakeOutput();
    d.OnApply();
    const auto r = WriteTo(0x76);
    ASSERT_GE(r.size(), 12u);
    // Device order: odd limit, even limit, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R.
    EXPECT_EQ(r[4], 150);
    EXPECT_EQ(r[5], 255);
    EXPECT_EQ(r[9], 0);
    EXPECT_EQ(r[11], 60);
}

TEST_F(FineTuneApply, SequentialValuesOutOfByteRangeAreClamped) {
    struct {
        int value;
        std::uint8_t expected;
    } cases[] = {{-3, 0}, {260, 255}};
    for (const auto& c : cases) {
        dlg.reset();
        OpenFakeLink();
        auto& d = Sequential(150, 100);
        d.Values().SetSeqBound(0, c.value);
        TakeOutput();
        d.OnApply();
        const auto r = WriteTo(0x7E);
        ASSERT_GE(r.size(), 6u);
        EXPECT_EQ(r[4], c.expected) << c.value;
        EXPECT_EQ(r[5], 100);
    }
}

}  // namespace
}  // namespace korvex
