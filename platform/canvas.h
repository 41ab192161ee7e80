#pragma once
// Drawing primitives on a PixelSurface with the pixel rules the panel is laid
// out by: a line leaves out its end point; a rectangle covers left..right-1 by
// top..bottom-1 (right and bottom edges excluded); a stretched copy maps each
// target pixel to the source pixel at its scaled position (truncated). All of
// them clip to the surface.
#include <array>

#include "platform/pixel_surface.h"

namespace korvex::canvas {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The corners in order: left <= right, top <= bottom.
Rect Normalised(Rect r);
// The area both cover (empty when they do not meet: right <= left or bottom <= top).
Rect Intersection(Rect a, Rect b);
inline bool Empty(Rect r) { return r.right <= r.left || r.bottom <= r.top; }

// Interior only, right and bottom excluded; the corners may come in any order.
void FillRect(PixelSurface& s, Rect r, Rgb colour);
// One-pixel outline of the rectangle's covered area, interior untouched.
void FrameRect(PixelSurface& s, Rect r, Rgb pen);
// Outline with the pen and interior with the brush.
void Rectangle(PixelSurface& s, Rect r, Rgb pen, Rgb brush);
// From (x1, y1) towards (x2, y2), the end point itself not drawn.
void Line(PixelSurface& s, int x1, int y1, int x2, int y2, Rgb pen);
// The same line, only its pixels inside `clip` set.
void Line(PixelSurface& s, int x1, int y1, int x2, int y2, Rgb pen, Rect clip);
// The four one-pixel edges FrameRect fills (empty ones included).
std::array<Rect, 4> FrameEdges(Rect r);
// A rectangle holding every pixel Line may set, end point included.
Rect LineBounds(int x1, int y1, int x2, int y2);
// Copies src's area (sx, sy, sw, sh) onto dst's area (dx, dy, dw, dh).
void StretchCopy(const PixelSurface& src, Rect from, PixelSurface& dst, Rect to);
// The same copy, but only the target pixels inside `only` (dst coordinates)
// are written: each with exactly the pixel the whole copy gives it.
void StretchCopy(const PixelSurface& src, Rect from, PixelSurface& dst, Rect to, Rect only);
// The target pixels (dst coordinates) the copy from -> to takes from the
// source pixels inside `area` (src coordinates); empty when none.
Rect StretchedArea(Rect from, Rect to, Rect area);

// x * scale truncated toward zero, the rule every panel coordinate follows.
inline int Scale(int v, double scale) { return static_cast<int>(v * scale); }

}  // namespace korvex::canvas
