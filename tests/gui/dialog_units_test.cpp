// Dialog units to pixels and the start-up enlargement of the step group box.
#include "desktop/dialog_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "res/dialog_template.h"

namespace korvex::qtwin {
namespace {

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Row {
        int a, b, c, expected;
    };
    const Row rows[] = {
        {7, 6, 4, 11},      // 10.5 -> 11, not 10
        {5, 6, 4, 8},       // 7.5 -> 8
        {195, 13, 8, 317},  // 316.875
        {17, 13, 8, 28},    // 27.625
        {290, 13, 8, 471},  // 471.25
        {-7, 6, 4, -11},    // halves away from zero on the negative side too
        {7, -6, 4, -11},
        {7, 6, -4, -11},
        {-7, -6, 4, 11},
        {0, 6, 4, 0},
        {1, 1, 0, -1},                   // division by zero
        {2000000000, 2, 4, 1000000000},  // no 32-bit overflow in between
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << "*" << r.b << "/" << r.c;
    }
}

const res::ControlTemplate& Find(int id) {
    for (const auto& c : res::kControls) {
        if (c.id == id) return c;
    }
    throw std::out_of_range("no control");
}

TEST(ControlRect, EachValueConvertsOnItsOwn) {
    const BaseUnits base = BaseUnitsForDpi(96, 96);
    // Adjust: 327,195 46x17 -> x 490.5 -> 491, y 316.875 -> 317, w 69, h 27.625 -> 28.
    EXPECT_EQ(ControlRect(Find(res::id::kAdjust), base), (PixelRect{491, 317, 560, 345}));
    // Close: 484,266 45x17 -> 726, 432.25 -> 432, 67.5 -> 68, 28.
    EXPECT_EQ(ControlRect(Find(res::id::kClose), base), (PixelRect{726, 432, 794, 460}));
    // The dialog's client area: the panels' 807 x 471 at 96 DPI.
    EXPECT_EQ(DluToPixelsX(res::kDialogWidthDlu, base), 807);
    EXPECT_EQ(DluToPixelsY(res::kDialogHeightDlu, base), 471);
}

TEST(ControlRect, ScalesWithTheDpiLikeThePanels) {
    // At 144 DPI the panels are drawn 1.5 times wider; the controls follow.
    const BaseUnits base = BaseUnitsForDpi(144, 144);
    EXPECT_DOUBLE_EQ(base.x, 9.0);
    EXPECT_DOUBLE_EQ(base.y, 19.5);
    EXPECT_EQ(DluToPixelsX(res::kDialogWidthDlu, base), 1211);  // 1210.5
    EXPECT_EQ(DluToPixelsY(res::kDialogHeightDlu, base), 707);  // 706.875
    const BaseUnits b120 = BaseUnitsForDpi(120, 120);
    EXPECT_EQ(DluToPixelsX(7, b120), 13);  // 7 * 7.5 / 4 = 13.125
    EXPECT_EQ(DluToPixelsY(4, b120), 8);   // 4 * 16.25 / 8 = 8.125
}

TEST(EnlargedStepGroupRect, EnclosesApplyAndAnalogModeAndKeepsItsTop) {
    for (unsigned dpi : {96u, 120u, 144u, 192u}) {
        const BaseUnits base = BaseUnitsForDpi(dpi, dpi);
        const PixelRect group = ControlRect(Find(res::id::kStepGroup), base);
        const PixelRect adjust = ControlRect(Find(res::id::kAdjust), base);
        const PixelRect reTest = ControlRect(Find(res::id::kReTest), base);
        const PixelRect apply = ControlRect(Find(res::id::kApply), base);
        const PixelRect analog = ControlRect(Find(res::id::kAnalogMode), base);
        const PixelRect serial = ControlRect(Find(res::id::kSerialGroup), base);
        const PixelRect r =
            EnlargedStepGroupRect(group, adjust, reTest, FrameOffsetForDpi(dpi, dpi));
        SCOPED_TRACE(dpi);
        EXPECT_GE(r.bottom, apply.bottom);
        EXPECT_GE(r.bottom, analog.bottom);
        EXPECT_GE(r.right, apply.right);
        EXPECT_LE(r.left, apply.left);
        // The top stays within a few pixels, clear of the serial group box.
        EXPECT_GE(r.top, serial.bottom);
        EXPECT_LE(std::abs(r.top - group.top), 10 * static_cast<int>(dpi) / 96);
    }
}

TEST(EnlargedStepGroupRect, FollowsTheUnconvertedScreenRectangle) {
    // gap 8 (ReTest top 353 - Adjust bottom 345); frame 8 x 31.
    const PixelRect r = EnlargedStepGroupRect({296, 296, 571, 390}, {491, 317, 560, 345},
                                              {491, 353, 558, 381}, {8, 31});
    EXPECT_EQ(r, (PixelRect{304, 327 - 24, 579, 421 + 8}));
}

}  // namespace
}  // namespace korvex::qtwin
