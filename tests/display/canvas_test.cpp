// The stretched copy against the plain rule it must follow: each target
// pixel takes the source pixel at its scaled position, truncated, and
// nothing outside either surface is touched. A copy of only the target
// pixels that some source area lands on writes exactly those. Lines set the
// pixels of the stepping rule, whether straight or slanting.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

struct Case {
    const char* name;
    canvas::Rect from, to;
};
const Case kCases[] = {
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

// A destination whose every pixel differs, so a pixel written from the wrong
// place shows.
PixelSurface Destination() {
    PixelSurface dst(100, 90);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 100; ++x) dst.SetPixel(x, y, 0x800000u + static_cast<Rgb>(y * 100 + x));
    }
    return dst;
}

// Bresenham from the start, end point left out: the rule every line follows,
// straight rows and columns included.
PixelSurface ReferenceLine(PixelSurface s, int x1, int y1, int x2, int y2, Rgb pen) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    while (x != x2 || y != y2) {
        s.SetPixel(x, y, pen);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    return s;
}

TEST(Line, SetsThePixelsOfTheSteppingRule) {
    struct Ends {
        int x1, y1, x2, y2;
    };
    const Ends cases[] = {
        {3, 5, 40, 5},    {40, 5, 3, 5},     // a row, both ways
        {7, 2, 7, 60},    {7, 60, 7, 2},     // a column, both ways
        {9, 9, 9, 9},     {9, 9, 10, 9},     // nothing, one pixel
        {-5, 8, 30, 8},   {20, -3, 20, 99},  // clipped at the edges
        {0, 0, 63, 63},   {50, 4, 6, 30},    // slanting
        {60, 50, 2, 40},  {10, 60, 20, 1},   // shallow leftwards, steep upwards
        {30, 2, 33, 61},  {62, 63, 1, 0},    // steep downwards, corner to corner back
        {-1, 70, 80, 70},                    // wholly outside
    };
    // Only the pixels inside the clip are set, as the whole line sets them.
    const canvas::Rect clips[] = {{0, 0, 64, 64}, {10, 3, 30, 50}, {-9, 7, 8, 200}, {5, 5, 5, 9}};
    for (const Ends& c : cases) {
        for (const canvas::Rect& clip : clips) {
            const PixelSurface before = Numbered(64, 64);
            PixelSurface s = before;
            canvas::Line(s, c.x1, c.y1, c.x2, c.y2, 0xABCDEF, clip);
            PixelSurface plain = before;
            canvas::Line(plain, c.x1, c.y1, c.x2, c.y2, 0xABCDEF);
            const PixelSurface want = ReferenceLine(before, c.x1, c.y1, c.x2, c.y2, 0xABCDEF);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const bool inside =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    ASSERT_EQ(plain.Pixel(x, y), want.Pixel(x, y))
                        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " at " << x
                        << "," << y;
                    ASSERT_EQ(s.Pixel(x, y), inside ? want.Pixel(x, y) : before.Pixel(x, y))
                        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " clipped, at "
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(StretchCopy, MatchesThePerPixelRule) {
    const PixelSurface src = Numbered(64, 64);
    for (const Case& c : kCases) {
        PixelSurface dst = Destination();
        const PixelSurface want = Reference(src, c.from, dst, c.to);
        canvas::StretchCopy(src, c.from, dst, c.to);
        for (int y = 0; y < dst.Height(); ++y) {
            for (int x = 0; x < dst.Width(); ++x) {
                ASSERT_EQ(dst.Pixel(x, y), want.Pixel(x, y)) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(StretchCopy, AnAreaOfTheSourceGoesExactlyWhereTheWholeCopyPutsIt) {
    const canvas::Rect areas[] = {
        {0, 0, 64, 64},     // everything
        {3, 4, 4, 5},       // one pixel
        {10, 0, 11, 64},    // one column
        {0, 17, 64, 18},    // one row
        {-20, -20, 8, 9},   // reaching out before the source
        {30, 20, 90, 100},  // reaching out past it
        {12, 12, 12, 30},   // empty
    };
    const PixelSurface src = Numbered(64, 64);
    for (const Case& c : kCases) {
        const PixelSurface before = Destination();
        const PixelSurface whole = Reference(src, c.from, before, c.to);
        const int sw = c.from.right - c.from.left, sh = c.from.bottom - c.from.top;
        const int dw = c.to.right - c.to.left, dh = c.to.bottom - c.to.top;
        for (const canvas::Rect& a : areas) {
            PixelSurface dst = before;
            canvas::StretchCopy(src, c.from, dst, c.to, canvas::StretchedArea(c.from, c.to, a));
            for (int y = 0; y < dst.Height(); ++y) {
                for (int x = 0; x < dst.Width(); ++x) {
                    // Where the whole copy takes this pixel from, if anywhere.
                    const int i = x - c.to.left, j = y - c.to.top;
                    bool inArea = false;
                    if (sw > 0 && sh > 0 && i >= 0 && j >= 0 && i < dw && j < dh) {
                        const int sx =
                            c.from.left + static_cast<int>(static_cast<long long>(i) * sw / dw);
                        const int sy =
                            c.from.top + static_cast<int>(static_cast<long long>(j) * sh / dh);
                        inArea = sx >= a.left && sx < a.right && sy >= a.top && sy < a.bottom;
                    }
                    const Rgb want = inArea ? whole.Pixel(x, y) : before.Pixel(x, y);
                    ASSERT_EQ(dst.Pixel(x, y), want)
                        << c.name << ", area " << a.left << "," << a.top << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvex
