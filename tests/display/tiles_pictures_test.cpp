// The step pictures with real glyphs.
#include <gtest/gtest.h>

#include "display/box_images.h"
#include "qt_text/qt_text_renderer.h"
#include "res/step_pictures.h"

namespace korvex {
namespace {

bool NearWhite(Rgb c) {
    return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
}

int WhiteIn(const PixelSurface& s, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += NearWhite(s.Pixel(x, y)) ? 1 : 0;
    return n;
}

class StepPictureText : public ::testing::TestWithParam<int> {};

TEST_P(StepPictureText, CaptionFitsBesideTheGatePicture) {
    QtTextRenderer qt;
    NullTextRenderer none;
    const PixelSurface with = res::MakeStepPicture(GetParam(), qt);
    const PixelSurface without = res::MakeStepPicture(GetParam(), none);

    // Both caption lines are written, each in its own half of the column.
    EXPECT_GT(WhiteIn(with, 84, 10, 194, 40), 20);
    EXPECT_GT(WhiteIn(with, 84, 40, 194, 70), 20);

    // No glyph reaches into the gate picture or is cut at the column's sides.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 84; ++x)
            ASSERT_EQ(with.Pixel(x, y), without.Pixel(x, y)) << x << "," << y;
        EXPECT_FALSE(NearWhite(with.Pixel(84, y)) && !NearWhite(without.Pixel(84, y))) << y;
        EXPECT_FALSE(NearWhite(with.Pixel(193, y)) && !NearWhite(without.Pixel(193, y))) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Coloured, StepPictureText,
                         ::testing::Values(res::kTileH8Calibration, res::kTileH8Test,
                                           res::kTileH8FineTune, res::kTileSeqCalibration,
                                           res::kTileSeqTest, res::kTileSeqFineTune));

TEST(StepPictureText, BlankTileHasNoText) {
    QtTextRenderer qt;
    NullTextRenderer none;
    const PixelSurface with = res::MakeStepPicture(res::kTileBlank, qt);
    const PixelSurface without = res::MakeStepPicture(res::kTileBlank, none);
    EXPECT_TRUE(std::equal(with.Data(), with.Data() + 200 * 80, without.Data()));
}

// The step boxes as the panel draws them at 96 DPI: 180 x 28, the text at
// 160 / 0.985 tenths of a point. Every text keeps clear of both sides.
class StepBoxText : public ::testing::TestWithParam<const char*> {};

TEST_P(StepBoxText, KeepsAMarginOnBothSides) {
    constexpr int kMargin = 4;  // columns inside the outline left to the brush
    constexpr Rgb kBrush = MakeRgb(239, 222, 35);
    QtTextRenderer qt;
    const BoxLook look{180, 28, kBrush, MakeRgb(0, 0, 0), GetParam(), 162, 96.0};
    PixelSurface box(180, 28);
    BoxImages::Render(qt, look, box);
    int inked = 0;
    for (int y = 1; y < 27; ++y) {
        for (int x = 1; x < 179; ++x) {
            if (box.Pixel(x, y) == kBrush) continue;
            ++inked;
            ASSERT_TRUE(x > kMargin && x < 179 - kMargin) << GetParam() << " at " << x << "," << y;
        }
    }
    EXPECT_GT(inked, 30) << "the text is drawn";
}

INSTANTIATE_TEST_SUITE_P(Texts, StepBoxText,
                         ::testing::Values("Calibrate && wait", "CALIBRATE OK", "Calibrate...",
                                           "Test +/- OK", "Test H8 - OK", "Fine-Tune Saved",
                                           "Fine-Tune"));

}  // namespace
}  // namespace korvex
