// The stretched copy against the plain rule it must follow: each target
// pixel takes the source pixel at its scaled position, truncated, and
// nothing outside either surface is touched.
#include "display/canvas.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

PixelSurface Numbered(int w, int h) {
    PixelSurface s(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s.SetPixel(x, y, static_cast<Rgb>(y * 1000 + x + 1));
    }
    return s;
}

PixelSurface Reference(const PixelSurface& src, canvas::Rect from, PixelSurface dst,
                       canvas::Rect to) {
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return dst;
    for (int j = 0; j < dh; ++j) {
        for (int i = 0; i < dw; ++i) {
            const int sx = from.left + static_cast<int>(static_cast<long long>(i) * sw / dw);
            const int sy = from.top + static_cast<int>(static_cast<long long>(j) * sh / dh);
            if (src.Contains(sx, sy) && dst.Contains(to.left + i, to.top + j)) {
                dst.SetPixel(to.left + i, to.top + j, src.Pixel(sx, sy));
            }
        }
    }
    return dst;
}

TEST(StretchCopy, MatchesThePerPixelRule) {
    struct Case {
        const char* name;
        canvas::Rect from, to;
    };
    const Case cases[] = {
        {"same_size", {0, 0, 50, 50}, {10, 20, 60, 70}},
        {"scale_1_5", {0, 0, 50, 28}, {30, 40, 105, 82}},
        {"scale_0_985_rows", {0, 0, 40, 28}, {5, 5, 45, 32}},
        {"shrink", {0, 0, 64, 64}, {0, 0, 21, 17}},
        {"clipped_left_top", {0, 0, 40, 40}, {-13, -7, 47, 53}},
        {"clipped_right_bottom", {0, 0, 40, 40}, {80, 70, 140, 130}},
        {"source_offset", {7, 9, 37, 29}, {0, 0, 45, 30}},
        {"source_past_its_edge", {50, 50, 80, 80}, {0, 0, 45, 45}},
        {"source_before_its_edge", {-10, -5, 20, 25}, {3, 3, 33, 33}},
        {"empty_target", {0, 0, 10, 10}, {5, 5, 5, 20}},
        {"wholly_outside", {0, 0, 10, 10}, {200, 200, 220, 220}},
    };
    const PixelSurface src = Numbered(64, 64);
    for (const Case& c : cases) {
        // A destination whose every pixel differs, so a pixel written from
        // the wrong place shows.
        PixelSurface dst(100, 90);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 100; ++x)
                dst.SetPixel(x, y, 0x800000u + static_cast<Rgb>(y * 100 + x));
        }
        const PixelSurface want = Reference(src, c.from, dst, c.to);
        canvas::StretchCopy(src, c.from, dst, c.to);
        for (int y = 0; y < dst.Height(); ++y) {
            for (int x = 0; x < dst.Width(); ++x) {
                ASSERT_EQ(dst.Pixel(x, y), want.Pixel(x, y)) << c.name << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace korvex
