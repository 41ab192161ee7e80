// The map bitmap, its place on the window, the boundary lines, the zone frame
// and the cross-hair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/map_bitmap.h"
#include "display/overlays.h"
#include "display/palette.h"
#include "display_fixture.h"
#include "platform/canvas.h"

namespace korvex::testing {
namespace {

constexpr Rgb kFloor = MakeRgb(32, 32, 32);
constexpr Rgb kBackground = MakeRgb(1, 1, 1);  // never drawn by an overlay

TEST(MapBitmap, FreshMapIsUniformDarkGrey) {
    TraceMap map;
    PixelSurface bitmap(256, 256, 0x123456);
    BuildMapBitmap(map.Data(), bitmap);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(bitmap.Pixel(x, y), kFloor) << x << "," << y;
    }
}

TEST(MapBitmap, CellsAreTransposedAndTurned) {
    struct Case {
        int x, y;  // lever X (column) and Y (row)
    };
    for (Case c : {Case{0x80, 0x40}, Case{6, 249}, Case{249, 6}, Case{0, 0}, Case{255, 255}}) {
        std::vector<std::uint32_t> cells(256 * 256, 0u);
        cells[c.y * 256 + c.x] = TraceMap::kLeverMark;
        PixelSurface bitmap(256, 256);
        BuildMapBitmap(cells.data(), bitmap);
        EXPECT_EQ(bitmap.Pixel(255 - c.y, 255 - c.x), MakeRgb(239, 239, 239)) << c.x << "," << c.y;
        int lit = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) lit += bitmap.Pixel(x, y) != kFloor;
        }
        EXPECT_EQ(lit, 1);
    }
}

class MapOnWindow : public DisplayFixture {};

// A status report with the lever at 0x80, 0x40 and its first further point
// at 10, 250, then one at the centre (the cross-hair goes there), taken by one
// tick. Sequential mode: no fitting, no values, so no lines.
TEST_F(MapOnWindow, LeverAndFurtherPointShowAtTheirMirroredPlaces) {
    Linked();
    Advance(1000);  // past the start's skip window
    Feed(Status(0x400, 128, 128, 9));
    dlg->Tick();
    Advance(1000);  // past the mode switch's
    Feed({1, 0, 0x04, 0x80, 0x40, 10, 250, 0x80, 0x40, 0x80, 0x40, 9});
    Feed(Status(0x400, 128, 128, 9));
    dlg->Tick();
    EXPECT_EQ(MapPixel(191, 127), MakeRgb(239, 239, 239));
    EXPECT_EQ(MapPixel(255 - 250, 255 - 10), MakeRgb(32, 32, 175));
    EXPECT_EQ(MapPixel(100, 40), kFloor);
}

TEST_F(MapOnWindow, ScaleOneAndAHalfPlacesTheMapAt30To414By40To424) {
    auto& d = Linked();
    d.Lever().SetButtons(0x400);
    d.SetScale(1.5, 1.5);
    d.RefreshDisplay(false, 0, 0);
    const Rgb outside = MakeRgb(0xF0, 0xF0, 0xF0);  // the window's own background
    EXPECT_EQ(WindowPixel(29, 100), outside);
    EXPECT_EQ(WindowPixel(30, 100), kFloor);
    EXPECT_EQ(WindowPixel(413, 100), kFloor);
    EXPECT_EQ(WindowPixel(414, 100), outside);
    EXPECT_EQ(WindowPixel(100, 39), outside);
    EXPECT_EQ(WindowPixel(100, 40), kFloor);
    EXPECT_EQ(WindowPixel(100, 423), kFloor);
    EXPECT_EQ(WindowPixel(100, 424), outside);
}

// ---- boundary lines and zone frame ------------------------------------------

// Tune order: even 80, odd 170, 6-R 60, 4-6 120, 2-4 180, 5-7 70, 3-5 130, 1-3 190.
constexpr std::array<int, 8> kTune{80, 170, 60, 120, 180, 70, 130, 190};

PixelSurface Draw(const overlay::Inputs& in) {
    PixelSurface map(256, 256, kBackground);
    overlay::DrawLinesAndFrame(map, in);
    return map;
}

overlay::Inputs H8(int selLine, int x, int y) {
    overlay::Inputs in;
    in.tune = kTune;
    in.selLine = selLine;
    in.frameX = x;
    in.frameY = y;
    return in;
}

// Pixels of a line from (x1, y1) to (x2, y2), axis-aligned, end excluded.
std::set<std::pair<int, int>> Segment(int x1, int y1, int x2, int y2) {
    std::set<std::pair<int, int>> out;
    const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
    for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy) out.insert({x, y});
    return out;
}

TEST(BoundaryLines, H8LinesLieAt255MinusTheirValues) {
    // Lever in the neutral band: lines only.
    const PixelSurface map = Draw(H8(-1, 120, 100));
    std::set<std::pair<int, int>> expected;
    auto add = [&](const std::set<std::pair<int, int>>& s) { expected.insert(s.begin(), s.end()); };
    add(Segment(0, 175, 255, 175));  // even limit
    add(Segment(0, 85, 255, 85));    // odd limit
    for (int v : {60, 120, 180}) add(Segment(255 - v, 255, 255 - v, 175));
    for (int v : {70, 130, 190}) add(Segment(255 - v, 85, 255 - v, 0));
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool want = expected.count({x, y}) != 0;
            ASSERT_EQ(map.Pixel(x, y), want ? palette::kLinePen : kBackground) << x << "," << y;
        }
    }
}

TEST(BoundaryLines, NothingWithoutEvenLimitOrDownBoundary) {
    overlay::Inputs in = H8(-1, 10, 10);
    in.tune[0] = 0;
    const PixelSurface map = Draw(in);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(map.Pixel(x, y), kBackground);
    }
}

TEST(BoundaryLines, SequentialLinesRunFullHeightEvenWithoutDownBoundary) {
    overlay::Inputs in;
    in.sequential = true;
    in.tune[0] = 80;  // known H8 values are enough to draw
    in.seqBound = {0, 40};
    in.frameY = 20;  // below the up line: its frame lies right of it, clear of both lines
    const PixelSurface map = Draw(in);
    for (int y = 0; y < 256; ++y) {
        EXPECT_EQ(map.Pixel(255, y), palette::kLinePen) << y;
        EXPECT_EQ(map.Pixel(215, y), palette::kLinePen) << y;
    }
}

struct SelectionCase {
    int selLine;
    bool frameOrange;
};

class LineSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(LineSelection, OnlyTheSelectedLineIsOrangeAndTheFrameFollowsLine5) {
    const SelectionCase c = GetParam();
    // Lever in gear 1 (upper row, Y past 1-3): frame band from x 2..5.
    const PixelSurface map = Draw(H8(c.selLine, 200, 200));
    struct Probe {
        int line, x, y;
    };
    const Probe probes[] = {{0, 195, 230}, {1, 135, 230}, {2, 75, 230}, {3, 185, 40},
                            {4, 125, 40},  {5, 65, 40},   {6, 30, 175}, {7, 30, 85}};
    for (const Probe& p : probes) {
        const Rgb want = p.line == c.selLine ? palette::kSelectedLinePen : palette::kLinePen;
        EXPECT_EQ(map.Pixel(p.x, p.y), want) << "line " << p.line;
    }
    const Rgb frame = c.frameOrange ? palette::kSelectedLinePen : palette::kLinePen;
    EXPECT_EQ(map.Pixel(2, 40), frame);
    EXPECT_EQ(map.Pixel(5, 40), frame);
    EXPECT_EQ(map.Pixel(6, 40), kBackground);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineSelection,
                         ::testing::Values(SelectionCase{-1, false}, SelectionCase{0, false},
                                           SelectionCase{3, false}, SelectionCase{5, true},
                                           SelectionCase{6, false}, SelectionCase{7, false}));

// The window shows the map stretched, at 96 DPI to 252 of its 256 rows: a
// limit on a row the stretch skips must still show, on the nearest row shown.
struct StretchCase {
    const char* name;
    double scaleX, scaleY;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class LinesOnAStretchedMap : public DisplayFixture,
                             public ::testing::WithParamInterface<StretchCase> {};

TEST_P(LinesOnAStretchedMap, EveryLimitAndBoundaryValueShows) {
    const StretchCase c = GetParam();
    auto& d = Linked();
    d.SetScale(c.scaleX, c.scaleY);
    d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16));
    // The cross-hair off the map, clear of the lines (a call at 0, 0 leaves
    // the last position as it is).
    d.Lever().SetPosition(-100, -100);
    const int left = canvas::Scale(20, c.scaleX), top = canvas::Scale(27, c.scaleY);
    const int width = canvas::Scale(256, c.scaleX), height = canvas::Scale(256, c.scaleY);
    auto rowShows = [&](Rgb pen) {
        for (int y = top; y < top + height; ++y) {
            if (WindowPixel(left + 3, y) == pen) return true;
        }
        return false;
    };
    auto columnShows = [&](Rgb pen) {
        for (int x = left; x < left + width; ++x) {
            if (WindowPixel(x, top + height - 3) == pen) return true;
        }
        return false;
    };
    for (int v = 20; v <= 245; ++v) {
        // The odd limit selected (horizontal), then the 6-R boundary (vertical,
        // below the even limit at 10).
        d.Values().SetTune({10, v, 11, 100, 200, 70, 130, 250});
        d.TuneEditor().Select(7);
        d.RefreshDisplay(false, 0, 0);
        ASSERT_TRUE(rowShows(palette::kSelectedLinePen)) << "odd limit " << v;
        d.Values().SetTune({10, 250, v, 246, 247, 70, 130, 249});
        d.TuneEditor().Select(0);
        d.RefreshDisplay(false, 0, 0);
        ASSERT_TRUE(columnShows(palette::kSelectedLinePen)) << "6-R boundary " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LinesOnAStretchedMap,
                         ::testing::Values(StretchCase{"at_96_dpi", 1.0, 0.985},
                                           StretchCase{"fitted_small", 0.75, 0.7},
                                           StretchCase{"enlarged", 1.5, 1.4775}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(NearestShownRow, IsShownAndNoFurtherThanNeeded) {
    for (int shown : {100, 177, 252, 255}) {
        std::set<int> rows;  // what a stretch to `shown` rows reads
        for (int j = 0; j < shown; ++j) rows.insert(j * 256 / shown);
        for (int row = 0; row < 256; ++row) {
            const int got = overlay::NearestShown(row, shown);
            ASSERT_TRUE(rows.count(got)) << row << " of " << shown;
            for (int r : rows) ASSERT_LE(std::abs(got - row), std::abs(r - row)) << row;
        }
    }
    // Enlarged, or off the map: left as it is.
    EXPECT_EQ(overlay::NearestShown(63, 256), 63);
    EXPECT_EQ(overlay::NearestShown(63, 400), 63);
    EXPECT_EQ(overlay::NearestShown(-1, 252), -1);
    EXPECT_EQ(overlay::NearestShown(257, 252), 257);
}

// The frame as the pixels it adds to the lines: the four nested outlines
// make a band 4 pixels wide just inside the outer rectangle.
struct FrameCase {
    const char* region;
    bool sequential;
    int x, y;
    bool framed;
    int left, top, right, bottom;  // outer rectangle, right and bottom excluded
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.region; }

class ZoneFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ZoneFrame, FramesTheRegionOfThePositionPassedIn) {
    const FrameCase c = GetParam();
    overlay::Inputs in = H8(-1, c.x, c.y);
    overlay::Inputs neutral = H8(-1, 120, 100);
    if (c.sequential) {
        in.sequential = neutral.sequential = true;
        in.seqBound = neutral.seqBound = {150, 100};
        neutral.frameY = 120;
    }
    const PixelSurface lines = Draw(neutral);
    const PixelSurface framed = Draw(in);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool inside =
                c.framed && x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            const bool band = inside && (x < c.left + 4 || x >= c.right - 4 || y < c.top + 4 ||
                                         y >= c.bottom - 4);
            const Rgb want = band ? palette::kLinePen : lines.Pixel(x, y);
            ASSERT_EQ(framed.Pixel(x, y), want) << x << "," << y;
        }
    }
}

// R(v) = 258 - v and L(v) = 254 - v for the outer rectangle; b = 254, a = 2.
INSTANTIATE_TEST_SUITE_P(
    Regions, ZoneFrame,
    ::testing::Values(FrameCase{"reverse", false, 80, 59, true, 198, 178, 254, 254},
                      FrameCase{"gear6", false, 50, 60, true, 138, 178, 194, 254},
                      FrameCase{"gear4", false, 0, 179, true, 78, 178, 134, 254},
                      FrameCase{"gear2", false, 79, 180, true, 2, 178, 74, 254},
                      FrameCase{"neutral_low", false, 81, 100, false, 0, 0, 0, 0},
                      FrameCase{"neutral_high", false, 169, 100, false, 0, 0, 0, 0},
                      FrameCase{"gear7", false, 170, 69, true, 188, 2, 254, 84},
                      FrameCase{"gear5", false, 255, 70, true, 128, 2, 184, 84},
                      FrameCase{"gear3", false, 200, 189, true, 68, 2, 124, 84},
                      FrameCase{"gear1", false, 200, 190, true, 2, 2, 64, 84},
                      FrameCase{"seq_right_of_up", true, 0, 99, true, 158, 2, 254, 254},
                      FrameCase{"seq_left_of_down", true, 0, 151, true, 2, 2, 104, 254},
                      FrameCase{"seq_between", true, 0, 100, false, 0, 0, 0, 0}));

// A frame whose right or bottom edge lies just off the map (257 and up)
// must not show that edge on the last column or row.
TEST(ZoneFrameOffTheMap, AnEdgeJustOutsideStaysInvisible) {
    struct Case {
        const char* name;
        int tuneIndex, value;  // the value that puts an edge off the map
        int x, y;              // the lever position framed
        int hiddenX, hiddenY;  // a pixel an edge pulled onto the map would light
        int shownX, shownY;    // a pixel of the frame's visible part
    };
    const Case cases[] = {
        {"reverse, 6-R at 1: right edges at 256..259", 2, 1, 80, 0, 255, 200, 251, 200},
        {"gear 2, even limit at 1: bottom edges at 256..259", 0, 1, 1, 200, 40, 255, 2, 254},
    };
    for (const Case& c : cases) {
        overlay::Inputs in = H8(-1, c.x, c.y);
        in.tune[static_cast<std::size_t>(c.tuneIndex)] = c.value;
        const PixelSurface map = Draw(in);
        EXPECT_EQ(map.Pixel(c.hiddenX, c.hiddenY), kBackground) << c.name;
        EXPECT_EQ(map.Pixel(c.shownX, c.shownY), palette::kLinePen) << c.name;
    }
}

TEST(BoundaryLines, FarOffValuesDrawNothingOutsideAndDoNotHang) {
    overlay::Inputs in = H8(-1, 0, 0);
    in.tune = {1 << 30, -(1 << 30), 1 << 30, -(1 << 30), 2147483647, -2147483647 - 1, 0, 255};
    PixelSurface map(256, 256, kBackground);
    overlay::DrawLinesAndFrame(map, in);
    overlay::DrawCrossHair(map, -2147483647 - 1, 2147483647, palette::kWhite, 0);
    // The 1-3 line at 255 still shows its visible part, down to the top row.
    EXPECT_EQ(map.Pixel(0, 128), palette::kLinePen);
    EXPECT_EQ(map.Pixel(0, 1), palette::kLinePen);
}

// ---- cross-hair --------------------------------------------------------------

TEST(CrossHair, PenCyclesEvery800Ms) {
    struct Case {
        std::uint32_t now;
        Rgb pen;
    };
    const Case cases[] = {{0, palette::kCrossPhase1},          {274, palette::kCrossPhase1},
                          {275, palette::kCrossPhase2},        {449, palette::kCrossPhase2},
                          {450, palette::kCrossPhase3},        {799, palette::kCrossPhase3},
                          {800, palette::kCrossPhase1},        {1075, palette::kCrossPhase2},
                          {4294967295u, palette::kCrossPhase1}};  // 2^32 - 1 mod 800 = 95
    for (const Case& c : cases) {
        ManualClock clock(c.now);
        EXPECT_EQ(overlay::CrossHairPen(clock), c.pen) << c.now;
    }
}

TEST(CrossHair, AtAngleZeroArmsReach19LeftAnd19Right) {
    PixelSurface map(256, 256, kBackground);
    const Rgb pen = palette::kWhite;
    overlay::DrawCrossHair(map, 0x80, 0x40, pen, 0);  // centre (191, 127)
    EXPECT_EQ(map.Pixel(191, 127), pen);
    EXPECT_EQ(map.Pixel(191 - 19, 127), pen);
    EXPECT_EQ(map.Pixel(191 + 19, 127), pen);
    EXPECT_EQ(map.Pixel(191 + 20, 127), kBackground);  // end points are not drawn
    EXPECT_EQ(map.Pixel(191 - 20, 127), kBackground);
    EXPECT_EQ(map.Pixel(191, 127 - 19), pen);
    EXPECT_EQ(map.Pixel(191, 127 + 19), pen);
    EXPECT_EQ(map.Pixel(191, 127 + 20), kBackground);
}

TEST(CrossHair, TurnsOneDegreePer10Ms) {
    PixelSurface straight(256, 256, kBackground), turned(256, 256, kBackground),
        fullTurn(256, 256, kBackground);
    overlay::DrawCrossHair(straight, 0x80, 0x40, palette::kWhite, 0);
    overlay::DrawCrossHair(turned, 0x80, 0x40, palette::kWhite, 450);  // 45 degrees
    overlay::DrawCrossHair(fullTurn, 0x80, 0x40, palette::kWhite, 3600);
    EXPECT_EQ(turned.Pixel(191 - 19, 127), kBackground);
    EXPECT_EQ(turned.Pixel(191, 127), palette::kWhite);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(fullTurn.Pixel(x, y), straight.Pixel(x, y));
    }
}

TEST_F(MapOnWindow, ZeroPositionKeepsTheCrossButFramesOnZero) {
    auto& d = Linked();
    d.Values().SetTune(kTune);
    d.Sampler().SetSamples(8);  // keeps the fitting's results out of the values shown
    clock.Set(0);               // angle 0, blue pen
    d.RefreshDisplay(false, 0x80, 0x40);
    d.RefreshDisplay(false, 0, 0);
    EXPECT_EQ(d.Lever().X(), 0x80);
    EXPECT_EQ(d.Lever().Y(), 0x40);
    EXPECT_EQ(MapPixel(191 - 19, 127), palette::kCrossPhase1);
    // (0, 0) lies in the lower row below 6-R: the reverse region's frame.
    EXPECT_EQ(MapPixel(198, 200), palette::kLinePen);
    EXPECT_EQ(MapPixel(202, 200), MakeRgb(32, 32, 32));
}

}  // namespace
}  // namespace korvex::testing
