#pragma once
// What is drawn on top of the map bitmap before it goes to the window: the
// boundary lines of the working values, the frame of the gate region the
// lever is in, and the rotating cross-hair at the lever. Map coordinates: a
// value v is drawn at 255 - v.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/pixel_surface.h"

namespace korvex::overlay {

struct Inputs {
    bool sequential = false;
    std::array<int, 8> tune{};  // tune order: even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3
    std::array<int, 2> seqBound{};
    int selLine = -1;  // fine-tune line shown orange, -1 for none
    // Columns and rows of the map the window shows: a map stretched to fewer
    // skips some, and a line is drawn on the nearest one shown instead.
    int shownColumns = 256;
    int shownRows = 256;
    // Lever position the frame is judged on (the values of this call, zeros
    // included).
    int frameX = 0;
    int frameY = 0;
};

// One drawing step of an overlay: a line from (x1, y1) towards (x2, y2), or
// the outline of the rectangle with those corners. Equal strokes set the same
// pixels, so a caller can tell whether an overlay changed without drawing it.
struct Stroke {
    enum class Kind : std::uint8_t { Line, Frame };
    Kind kind = Kind::Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb pen = 0;
    bool operator==(const Stroke&) const = default;
};
using Strokes = std::vector<Stroke>;

// The row (or column) of a map of 256 stretched to `shown` that is shown and
// lies nearest to `row`; `row` itself when it is shown or off the map.
int NearestShown(int row, int shown);

// Boundary lines and the zone frame, in drawing order; none when neither the
// even limit nor the down boundary is known.
void LinesAndFrame(const Inputs& in, Strokes& out);

// Pen of the cross-hair for this moment: blue, cyan, then white within every
// 800 ms. Reads the clock once, or twice past the blue phase.
Rgb CrossHairPen(Clock& clock);

// Two strokes of three lines each, centred at (255 - lastY, 255 - lastX),
// turned by one degree per 10 ms of angleClock.
void CrossHair(int lastX, int lastY, Rgb pen, std::uint32_t angleClock, Strokes& out);

// Draws the strokes in order (clipped to the map).
void Draw(PixelSurface& map, const Strokes& strokes);
// The same, but only the pixels inside `clip` are set: within it the map
// ends up as the whole drawing leaves it.
void Draw(PixelSurface& map, const Strokes& strokes, canvas::Rect clip);
// Areas holding every pixel the strokes may set (not clipped to the map),
// added to `areas`; areas close together are joined.
void AddAreas(const Strokes& strokes, std::vector<canvas::Rect>& areas);
// One area holding every pixel the strokes may set, added to `areas`: for
// strokes that lie close together (the cross-hair's six lines) the box the
// joining would end with, without its work.
void AddBounds(const Strokes& strokes, std::vector<canvas::Rect>& areas);
// Adds one area, joined with one already there when copying the two as one
// costs no more than apart.
void AddArea(canvas::Rect area, std::vector<canvas::Rect>& areas);

// The two drawings in one step each.
void DrawLinesAndFrame(PixelSurface& map, const Inputs& in);
void DrawCrossHair(PixelSurface& map, int lastX, int lastY, Rgb pen, std::uint32_t angleClock);

}  // namespace korvex::overlay
