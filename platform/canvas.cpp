#include "platform/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace korvex::canvas {
namespace {

// ceil(a * n / d) for a, n >= 0 and d > 0.
int CeilScaled(long long a, long long n, long long d) {
    return static_cast<int>((a * n + d - 1) / d);
}

}  // namespace

Rect Normalised(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

Rect Intersection(Rect a, Rect b) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return Empty(r) ? Rect{} : r;
}

void FillRect(PixelSurface& s, Rect r, Rgb colour) {
    r = Normalised(r);
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, s.Width());
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, s.Height());
    if (x0 >= x1 || y0 >= y1) return;
    s.NoteWritten({x0, y0, x1, y1});
    const std::uint32_t word = colour | 0xFF000000u;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = s.Data() + static_cast<std::size_t>(y) * s.Width();
        std::fill(row + x0, row + std::max(x0, x1), word);
    }
}

std::array<Rect, 4> FrameEdges(Rect r) {
    r = Normalised(r);
    if (Empty(r)) return {};
    return {Rect{r.left, r.top, r.right, r.top + 1}, Rect{r.left, r.bottom - 1, r.right, r.bottom},
            Rect{r.left, r.top, r.left + 1, r.bottom}, Rect{r.right - 1, r.top, r.right, r.bottom}};
}

void FrameRect(PixelSurface& s, Rect r, Rgb pen) {
    for (const Rect& edge : FrameEdges(r)) FillRect(s, edge, pen);
}

Rect LineBounds(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

void Rectangle(PixelSurface& s, Rect r, Rgb pen, Rgb brush) {
    r = Normalised(r);
    FillRect(s, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush);
    FrameRect(s, r, pen);
}

void Line(PixelSurface& s, int x1, int y1, int x2, int y2, Rgb pen) {
    Line(s, x1, y1, x2, y2, pen, {0, 0, s.Width(), s.Height()});
}

void Line(PixelSurface& s, int x1, int y1, int x2, int y2, Rgb pen, Rect clip) {
    clip = Intersection(clip, {0, 0, s.Width(), s.Height()});
    if (Empty(clip) || Empty(Intersection(LineBounds(x1, y1, x2, y2), clip))) return;
    // A straight row or column is the run from the start up to the end point,
    // end point left out, as the stepping below gives it: filled at once.
    if (y1 == y2) {
        const Rect run = x1 <= x2 ? Rect{x1, y1, x2, y1 + 1} : Rect{x2 + 1, y1, x1 + 1, y1 + 1};
        FillRect(s, Intersection(run, clip), pen);
        return;
    }
    if (x1 == x2) {
        const Rect run = y1 <= y2 ? Rect{x1, y1, x1 + 1, y2} : Rect{x1, y2 + 1, x1 + 1, y1 + 1};
        FillRect(s, Intersection(run, clip), pen);
        return;
    }
    const Rect bounds = Intersection(LineBounds(x1, y1, x2, y2), clip);
    s.NoteWritten({bounds.left, bounds.top, bounds.right, bounds.bottom});
    // Bresenham, stopping before the end point.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    const Rect all = LineBounds(x1, y1, x2, y2);
    if (all.left >= clip.left && all.right <= clip.right && all.top >= clip.top &&
        all.bottom <= clip.bottom) {
        // Wholly inside the clip (the turning cross-hair, every tick): the
        // same steps, each setting its pixel without a test.
        const std::uint32_t word = pen | 0xFF000000u;
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(sy) * s.Width();
        std::uint32_t* at = s.Data() + static_cast<std::size_t>(y) * s.Width() + x;
        while (x != x2 || y != y2) {
            *at = word;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
                at += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
                at += row;
            }
        }
        return;
    }
    while (x != x2 || y != y2) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            s.Data()[static_cast<std::size_t>(y) * s.Width() + x] = pen | 0xFF000000u;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

Rect StretchedArea(Rect from, Rect to, Rect area) {
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return {};
    // Target column i reads source column floor(i * sw / dw): it lies in
    // [a, b) exactly when ceil(a * dw / sw) <= i < ceil(b * dw / sw).
    const int a = std::clamp(area.left - from.left, 0, sw);
    const int b = std::clamp(area.right - from.left, 0, sw);
    const int c = std::clamp(area.top - from.top, 0, sh);
    const int d = std::clamp(area.bottom - from.top, 0, sh);
    const Rect r{to.left + CeilScaled(a, dw, sw), to.top + CeilScaled(c, dh, sh),
                 to.left + CeilScaled(b, dw, sw), to.top + CeilScaled(d, dh, sh)};
    return Empty(r) ? Rect{} : r;
}

void StretchCopy(const PixelSurface& src, Rect from, PixelSurface& dst, Rect to) {
    StretchCopy(src, from, dst, to, to);
}

void StretchCopy(const PixelSurface& src, Rect from, PixelSurface& dst, Rect to, Rect only) {
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Target columns and rows that land on the destination at all, and
    // within `only`.
    const int i0 = std::max({0, -to.left, only.left - to.left});
    const int i1 = std::min({dw, dst.Width() - to.left, only.right - to.left});
    const int j0 = std::max({0, -to.top, only.top - to.top});
    const int j1 = std::min({dh, dst.Height() - to.top, only.bottom - to.top});
    if (i0 >= i1 || j0 >= j1) return;
    dst.NoteWritten({to.left + i0, to.top + j0, to.left + i1, to.top + j1});

    // Same width and wholly inside the source: rows are plain copies.
    const bool contiguous = sw == dw && from.left + i0 >= 0 && from.left + i1 <= src.Width();
    // Otherwise the source column of every target column, floor(i * sw / dw),
    // or -1 where it falls outside the source; stepped without a division per
    // column. Kept per thread so a display call allocates only when a wider
    // copy than ever before comes along.
    thread_local std::vector<int> columns;
    bool allInside = contiguous;
    if (!contiguous) {
        columns.resize(static_cast<std::size_t>(i1 - i0));
        allInside = true;
        const long long start = static_cast<long long>(i0) * sw;
        long long q = start / dw, r = start % dw;
        for (int i = i0; i < i1; ++i) {
            const long long sxx = from.left + q;
            const bool inside = sxx >= 0 && sxx < src.Width();
            columns[static_cast<std::size_t>(i - i0)] = inside ? static_cast<int>(sxx) : -1;
            allInside = allInside && inside;
            r += sw;
            if (r >= dw) {
                q += r / dw;
                r %= dw;
            }
        }
    }

    int prevSource = -1;
    const std::uint32_t* prevRow = nullptr;
    for (int j = j0; j < j1; ++j) {
        const int syy = from.top + static_cast<int>(static_cast<long long>(j) * sh / dh);
        if (syy < 0 || syy >= src.Height()) continue;
        std::uint32_t* drow = dst.Data() + static_cast<std::size_t>(to.top + j) * dst.Width();
        std::uint32_t* out = drow + to.left + i0;
        if (allInside && syy == prevSource && prevRow != nullptr) {
            // An enlarged row repeats the one above it.
            std::copy(prevRow, prevRow + (i1 - i0), out);
            continue;
        }
        const std::uint32_t* srow = src.Data() + static_cast<std::size_t>(syy) * src.Width();
        if (contiguous) {
            std::copy(srow + from.left + i0, srow + from.left + i1, out);
        } else if (allInside) {
            const int* col = columns.data();
            for (int k = 0; k < i1 - i0; ++k) out[k] = srow[col[k]];
        } else {
            for (int k = 0; k < i1 - i0; ++k) {
                const int c = columns[static_cast<std::size_t>(k)];
                if (c >= 0) out[k] = srow[c];
            }
        }
        prevSource = syy;
        prevRow = out;
    }
}

}  // namespace korvex::canvas
