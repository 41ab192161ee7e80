#include "display/overlays.h"

#include <algorithm>
#include <cmath>

#include "display/palette.h"
#include "platform/canvas.h"

namespace korvex::overlay {
namespace {

// Values outside 0..255 never come from the shifter, but the working values
// are plain ints: keep the arithmetic in 64 bits and pull far-off coordinates
// in to just outside the bitmap. A rectangle's right and bottom edges lie one
// pixel inside its coordinates, so the upper bound is 257: an edge pulled in
// to 256 would show on column or row 255. For axis-aligned lines and frames
// this leaves every visible pixel where it was.
int Clip(long long v) { return static_cast<int>(std::clamp<long long>(v, -1, 257)); }
int Flip(int v) { return Clip(255LL - v); }

// Notes the strokes of a drawing.
struct Pen {
    Strokes& out;

    void Line(int x1, int y1, int x2, int y2, Rgb colour) const {
        out.push_back({Stroke::Kind::Line, x1, y1, x2, y2, colour});
    }
    void FrameRect(canvas::Rect r, Rgb colour) const {
        out.push_back({Stroke::Kind::Frame, r.left, r.top, r.right, r.bottom, colour});
    }
};

void VLine(const Pen& p, int x, int y1, int y2, Rgb pen) { p.Line(x, y1, x, y2, pen); }
void HLine(const Pen& p, int y, Rgb pen) { p.Line(0, y, 255, y, pen); }

// Copying a rectangle costs about this many pixels per row on top of its width.
constexpr long long kRowCost = 16;
long long CopyCost(canvas::Rect r) {
    return static_cast<long long>(r.bottom - r.top) * (kRowCost + (r.right - r.left));
}

Rgb PenFor(int index, int selLine) {
    return index == selLine ? palette::kSelectedLinePen : palette::kLinePen;
}

void Frame(const Pen& p, long long x1, long long x2, long long y1, long long y2, Rgb pen) {
    p.FrameRect({Clip(x1), Clip(y1), Clip(x2), Clip(y2)}, pen);
}

void SequentialFrame(const Pen& map, const Inputs& in) {
    const long long s0 = in.seqBound[0], s1 = in.seqBound[1];
    for (int k = 0; k < 4; ++k) {
        const long long a = 2 + k, b = 254 - k;
        if (in.frameY < s1) {
            Frame(map, 256 + a - s1, b, a, b, palette::kLinePen);
        } else if (in.frameY > s0) {
            Frame(map, a, 256 - a - s0, a, b, palette::kLinePen);
        }
    }
}

void H8Frame(const Pen& map, const Inputs& in, Rgb pen) {
    const auto t = [&](int i) { return static_cast<long long>(in.tune[i]); };
    const int x = in.frameX, y = in.frameY;
    const bool lower = x <= in.tune[0];
    const bool upper = !lower && x >= in.tune[1];
    if (!lower && !upper) return;  // neutral band between the limits
    for (int k = 0; k < 4; ++k) {
        const long long a = 2 + k, b = 254 - k;
        const auto R = [&](long long v) { return 256 + a - v; };
        const auto L = [&](long long v) { return 256 - a - v; };
        if (lower) {
            const long long y1 = R(t(0)), y2 = b;
            if (y < in.tune[2]) {
                Frame(map, R(t(2)), b, y1, y2, pen);  // reverse
            } else if (y < in.tune[3]) {
                Frame(map, R(t(3)), L(t(2)), y1, y2, pen);  // 6
            } else if (y < in.tune[4]) {
                Frame(map, R(t(4)), L(t(3)), y1, y2, pen);  // 4
            } else {
                Frame(map, a, L(t(4)), y1, y2, pen);  // 2
            }
        } else {
            const long long y1 = a, y2 = L(t(1));
            if (y < in.tune[5]) {
                Frame(map, R(t(5)), b, y1, y2, pen);  // 7
            } else if (y < in.tune[6]) {
                Frame(map, R(t(6)), L(t(5)), y1, y2, pen);  // 5
            } else if (y < in.tune[7]) {
                Frame(map, R(t(7)), L(t(6)), y1, y2, pen);  // 3
            } else {
                Frame(map, a, L(t(7)), y1, y2, pen);  // 1
            }
        }
    }
}

// Source row of target row j when 256 rows are stretched to `shown`, as the
// copy to the window reads it.
int SourceRow(long long j, int shown) { return static_cast<int>(j * 256 / shown); }

}  // namespace

int NearestShown(int row, int shown) {
    if (shown >= 256 || shown <= 0 || row < 0 || row > 255) return row;
    // The first target row reading row or below it, and the one before.
    const long long j = (static_cast<long long>(row) * shown + 255) / 256;
    const int below = j < shown ? SourceRow(j, shown) : 256;
    if (below == row) return row;
    const int above = j > 0 ? SourceRow(j - 1, shown) : -256;
    return below - row <= row - above && below <= 255 ? below : above;
}

void LinesAndFrame(const Inputs& in, Strokes& out) {
    const Pen map{out};
    if (in.tune[0] == 0 && in.seqBound[0] == 0) return;
    // Lines go where the window shows them, so a line never vanishes.
    const auto column = [&](int v) { return NearestShown(Flip(v), in.shownColumns); };
    const auto row = [&](int v) { return NearestShown(Flip(v), in.shownRows); };
    if (in.sequential) {
        for (int i = 0; i < 2; ++i) {
            VLine(map, column(in.seqBound[i]), 0, 256, PenFor(i, in.selLine));
        }
        SequentialFrame(map, in);
        return;
    }
    const int even = row(in.tune[0]), odd = row(in.tune[1]);
    HLine(map, even, PenFor(6, in.selLine));
    HLine(map, odd, PenFor(7, in.selLine));
    for (int i = 0; i < 3; ++i) {
        VLine(map, column(in.tune[2 + i]), 255, even, PenFor(i, in.selLine));
        VLine(map, column(in.tune[5 + i]), odd, 0, PenFor(3 + i, in.selLine));
    }
    // The frame keeps the pen of the last line drawn, the 1-3 line.
    H8Frame(map, in, PenFor(5, in.selLine));
}

Rgb CrossHairPen(Clock& clock) {
    if (clock.TimeGetTime() % 800 < 275) return palette::kCrossPhase1;
    if (clock.TimeGetTime() % 800 < 450) return palette::kCrossPhase2;
    return palette::kCrossPhase3;
}

void CrossHair(int lastX, int lastY, Rgb pen, std::uint32_t angleClock, Strokes& out) {
    const Pen p{out};
    const long long cxl = 255LL - lastY, cyl = 255LL - lastX;
    // Arms are 20 pixels: a centre further out than that shows nothing.
    if (cxl < -32 || cxl > 288 || cyl < -32 || cyl > 288) return;
    const double cx = static_cast<double>(cxl), cy = static_cast<double>(cyl);
    const double angle = static_cast<double>((angleClock / 10) % 360) * 6.28318530718 / 360;
    const double sn = std::sin(angle), cs = std::cos(angle);
    const auto T = [](double v) { return static_cast<int>(v); };
    for (int i = 0; i < 3; ++i) {
        p.Line(T(cx - 19 * cs), T(cy + i - 19 * sn), T(cx + 20 * cs), T(cy - i + 20 * sn), pen);
        p.Line(T(cx - i + 19 * sn), T(cy - 19 * cs), T(cx + i - 20 * sn), T(cy + 20 * cs), pen);
    }
}

void Draw(PixelSurface& map, const Strokes& strokes) {
    for (const Stroke& s : strokes) {
        if (s.kind == Stroke::Kind::Line) {
            canvas::Line(map, s.x1, s.y1, s.x2, s.y2, s.pen);
        } else {
            canvas::FrameRect(map, {s.x1, s.y1, s.x2, s.y2}, s.pen);
        }
    }
}

void Draw(PixelSurface& map, const Strokes& strokes, canvas::Rect clip) {
    for (const Stroke& s : strokes) {
        if (s.kind == Stroke::Kind::Frame) {
            for (const canvas::Rect& edge : canvas::FrameEdges({s.x1, s.y1, s.x2, s.y2})) {
                canvas::FillRect(map, canvas::Intersection(edge, clip), s.pen);
            }
            continue;
        }
        canvas::Line(map, s.x1, s.y1, s.x2, s.y2, s.pen, clip);
    }
}

void AddArea(canvas::Rect area, std::vector<canvas::Rect>& areas) {
    if (canvas::Empty(area)) return;
    for (;;) {
        bool joined = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            const canvas::Rect both{std::min(it->left, area.left), std::min(it->top, area.top),
                                    std::max(it->right, area.right),
                                    std::max(it->bottom, area.bottom)};
            if (CopyCost(both) <= CopyCost(*it) + CopyCost(area)) {
                // The joined area may now be worth joining with another.
                area = both;
                areas.erase(it);
                joined = true;
                break;
            }
        }
        if (!joined) break;
    }
    areas.push_back(area);
}

void AddAreas(const Strokes& strokes, std::vector<canvas::Rect>& areas) {
    for (const Stroke& s : strokes) {
        if (s.kind == Stroke::Kind::Line) {
            AddArea(canvas::LineBounds(s.x1, s.y1, s.x2, s.y2), areas);
        } else {
            for (const canvas::Rect& edge : canvas::FrameEdges({s.x1, s.y1, s.x2, s.y2})) {
                AddArea(edge, areas);
            }
        }
    }
}

void AddBounds(const Strokes& strokes, std::vector<canvas::Rect>& areas) {
    if (strokes.empty()) return;
    canvas::Rect box{};
    bool first = true;
    for (const Stroke& s : strokes) {
        const canvas::Rect r = s.kind == Stroke::Kind::Line
                                   ? canvas::LineBounds(s.x1, s.y1, s.x2, s.y2)
                                   : canvas::Normalised({s.x1, s.y1, s.x2, s.y2});
        box = first ? r
                    : canvas::Rect{std::min(box.left, r.left), std::min(box.top, r.top),
                                   std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
        first = false;
    }
    AddArea(box, areas);
}

void DrawLinesAndFrame(PixelSurface& map, const Inputs& in) {
    Strokes strokes;
    LinesAndFrame(in, strokes);
    Draw(map, strokes);
}

void DrawCrossHair(PixelSurface& map, int lastX, int lastY, Rgb pen, std::uint32_t angleClock) {
    Strokes strokes;
    CrossHair(lastX, lastY, pen, angleClock, strokes);
    Draw(map, strokes);
}

}  // namespace korvex::overlay
