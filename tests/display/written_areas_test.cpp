// Every drawing operation notes the area it wrote on its surface; the window
// compares and shows only those areas, so a pixel changed outside them would
// never reach the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/canvas.h"
#include "qt_text/qt_text_renderer.h"

namespace korvex {
namespace {

// Fills the surface so that neighbouring pixels differ and every value stays below 251. A drawn
// 0xFF or 0xFF0000 therefore differs from whatever it covers and shows up as a change.
PixelSurface Patterned(int w, int h) {
    PixelSurface s(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s.SetPixel(x, y, static_cast<Rgb>((x * 7 + y * 13) % 251));
    }
    // Filling notes areas as well. Left in the list, they would cover the whole surface and no
    // stray pixel could be detected.
    s.TakeWritten();
    return s;
}

// Right and bottom are exclusive: an area {5, 6, 20, 9} holds column 19 and row 8, but not column
// 20 or row 9.
bool Inside(const std::vector<SurfaceArea>& areas, int x, int y) {
    return std::any_of(areas.begin(), areas.end(), [&](const SurfaceArea& a) {
        return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
    });
}

struct Case {
    const char* what;
    std::function<void(PixelSurface&)> draw;
};

// Draws each case on a fresh pattern and compares it with a copy taken before. Noting too much is
// accepted; a changed pixel outside the noted areas is not.
TEST(WrittenAreas, EveryChangedPixelLiesInANotedArea) {
    const PixelSurface source = Patterned(40, 30);
    QtTextRenderer text;
    const Case cases[] = {
        {"fill",
         [](PixelSurface& s) {
             canvas::FillRect(s, {5, 6, 20, 9}, 0xFF0000);
         }},
        {"fill, corners swapped",
         [](PixelSurface& s) {
             // The same rectangle as in the case before, given from its opposite corner; it must
             // still draw and note a proper area.
             canvas::FillRect(s, {20, 9, 5, 6}, 0xFF0000);
         }},
        {"fill over the edges",
         [](PixelSurface& s) {
             // Only columns 0 to 39 and rows 0 to 6 exist on the surface, so the noted area has to
             // be cut to them.
             canvas::FillRect(s, {-5, -5, 99, 7}, 0xFF00);
         }},
        {"frame",
         [](PixelSurface& s) {
             canvas::FrameRect(s, {3, 3, 30, 25}, 0xFF);
         }},
        {"rectangle",
         [](PixelSurface& s) {
             canvas::Rectangle(s, {3, 3, 30, 25}, 0xFF, 0xFF00FF);
         }},
        {"row", [](PixelSurface& s) { canvas::Line(s, 50, 10, 2, 10, 0xABCDEF); }},
        {"column", [](PixelSurface& s) { canvas::Line(s, 7, 2, 7, 40, 0xABCDEF); }},
        {"slant", [](PixelSurface& s) { canvas::Line(s, 2, 3, 37, 28, 0x123456); }},
        {"slant from outside", [](PixelSurface& s) { canvas::Line(s, -10, 40, 50, -5, 0x123456); }},
        {"clipped slant",
         [](PixelSurface& s) {
             // The line falls 3 rows for every 4 columns, so within the clip's columns 10 to 19 it
             // touches roughly rows 7 to 15.
             canvas::Line(s, 0, 0, 60, 45, 0x654321, {10, 5, 20, 30});
         }},
        {"enlarged copy",
         [&](PixelSurface& s) {
             canvas::StretchCopy(source, {0, 0, 10, 10}, s, {4, 4, 35, 27});
         }},
        {"reduced copy",
         [&](PixelSurface& s) {
             canvas::StretchCopy(source, {0, 0, 40, 30}, s, {1, 2, 13, 11});
         }},
        {"copy of only an area",
         [&](PixelSurface& s) {
             // The source is stretched over 56 x 43 pixels that reach past the surface, but only
             // the 7 x 4 area given last may be written.
             canvas::StretchCopy(source, {3, 1, 23, 21}, s, {-6, -3, 50, 40}, {8, 8, 15, 12});
         }},
        {"pixel", [](PixelSurface& s) { s.SetPixel(39, 29, 0xFFFFFF); }},
        {"text with a background",
         [&](PixelSurface& s) {
             text.DrawText(s, {2, 4, 38, 26}, "Wg&&8", 120, 96.0, 0x000000, 0xFFFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelSurface s = Patterned(40, 30);
        const PixelSurface before = s;
        c.draw(s);
        const std::vector<SurfaceArea> written = s.TakeWritten();
        int changed = 0, unnoted = 0;
        for (int y = 0; y < s.Height(); ++y) {
            for (int x = 0; x < s.Width(); ++x) {
                // A pixel rewritten with its old value needs no note, because the window would
                // have nothing new to show.
                if (s.Pixel(x, y) == before.Pixel(x, y)) continue;
                ++changed;
                if (!Inside(written, x, y)) ++unnoted;
            }
        }
        // Without a changed pixel the check for unnoted ones would pass without testing anything.
        EXPECT_GT(changed, 0) << "the case draws nothing";
        EXPECT_EQ(unnoted, 0);
        for (const SurfaceArea& a : written) {
            // Each area must be non-empty and lie within the surface, so it can be used as pixel
            // bounds without further clipping.
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= s.Width() &&
                        a.bottom <= s.Height() && a.left < a.right && a.top < a.bottom)
                << a.left << "," << a.top << " " << a.right << "," << a.bottom;
        }
        EXPECT_TRUE(s.TakeWritten().empty()) << "taking the areas empties the list";
    }
}

// Covers a rectangle off the surface, one of zero width, a line whose two ends coincide, a line
// wholly outside and a pixel at column -1. None of them may leave a note, not even an empty area.
TEST(WrittenAreas, NothingDrawnNotesNothing) {
    PixelSurface s = Patterned(40, 30);
    canvas::FillRect(s, {50, 50, 60, 60}, 0xFF);
    canvas::FillRect(s, {10, 10, 10, 20}, 0xFF);
    canvas::Line(s, 5, 5, 5, 5, 0xFF);
    canvas::Line(s, -20, -20, -5, -1, 0xFF);
    s.SetPixel(-1, 3, 0xFF);
    EXPECT_TRUE(s.TakeWritten().empty());
}

// A long list of areas collapses into the box around all of them: still
// covering every pixel written, and never growing without bound.
TEST(WrittenAreas, ManyAreasCollapseIntoTheirBox) {
    PixelSurface s(300, 200);
    s.TakeWritten();
    // Diagonal neighbours share no row or column, so the pixels cannot simply be joined into one
    // run.
    for (int i = 0; i < 200; ++i) s.SetPixel(i, i % 200, 0xFF);
    // A far pixel written last: the final box must still grow to include it after the list has
    // been reduced.
    s.SetPixel(299, 0, 0xFF);
    const std::vector<SurfaceArea> written = s.TakeWritten();
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), 64u);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(Inside(written, i, i % 200)) << i;
    EXPECT_TRUE(Inside(written, 299, 0));
}

}  // namespace
}  // namespace korvex
