/*
 * Turns dialog units into pixel rectangles. The DPI yields the base units and the frame offset,
 * the base units convert each coordinate, and the step group's enlargement works on the resulting
 * rectangles. No state is kept between calls.
 */
#include "desktop/dialog_units.h"

#include <cmath>
#include <cstdint>

namespace korvex::qtwin {

namespace {

int RoundHalfAway(double v) { return static_cast<int>(std::round(v)); }

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t n = static_cast<std::int64_t>(a) * b;
    const std::int64_t absN = n < 0 ? -n : n;
    const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Adding half the divisor before dividing rounds halves up on magnitudes: 7 * 6 / 4 is 10.5,
    // computed as (84 + 4) / 8 = 11. The sign is put back afterwards, so -7 gives -11.
    const std::int64_t q = (2 * absN + absC) / (2 * absC);
    return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}

BaseUnits BaseUnitsForDpi(unsigned dpiX, unsigned dpiY) {
    return {6.0 * dpiX / 96.0, 13.0 * dpiY / 96.0};
}

int DluToPixelsX(int v, BaseUnits base) {
    // Whole base units go through MulDiv exactly; scaled ones in double.
    if (base.x == std::floor(base.x)) return MulDiv(v, static_cast<int>(base.x), 4);
    return RoundHalfAway(v * base.x / 4.0);
}

int DluToPixelsY(int v, BaseUnits base) {
    if (base.y == std::floor(base.y)) return MulDiv(v, static_cast<int>(base.y), 8);
    return RoundHalfAway(v * base.y / 8.0);
}

PixelRect ControlRect(const res::ControlTemplate& c, BaseUnits base) {
    const int x = DluToPixelsX(c.x, base);
    const int y = DluToPixelsY(c.y, base);
    // Adding converted extents can differ from converting the sum: at base 6, x 1 and width 1 end
    // at 2 + 2 = 4, though 2 units convert to 3.
    return {x, y, x + DluToPixelsX(c.width, base), y + DluToPixelsY(c.height, base)};
}

FrameOffset FrameOffsetForDpi(unsigned dpiX, unsigned dpiY) {
    return {MulDiv(8, static_cast<int>(dpiX), 96), MulDiv(31, static_cast<int>(dpiY), 96)};
}

PixelRect EnlargedStepGroupRect(const PixelRect& group, const PixelRect& adjust,
                                const PixelRect& reTest, FrameOffset frame) {
    // The frame offset cancels out of the gap: both buttons move alike.
    const int gap = reTest.top - adjust.bottom;
    PixelRect r{group.left + frame.left, group.top + frame.top, group.right + frame.left,
                group.bottom + frame.top};
    r.bottom += gap;
    // With a gap of 6 the box grows 18 up and 6 down.
    r.top -= 3 * gap;
    return r;
}

}  // namespace korvex::qtwin
