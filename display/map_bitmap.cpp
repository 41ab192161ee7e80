/*
 * Rebuilds the map bitmap from trace cells, whole or for one area. BitmapAreaOf applies the same
 * turn to an area's edges, so the two must change together.
 */
#include "display/map_bitmap.h"

#include <algorithm>

namespace korvex {

namespace {
constexpr int kSize = TraceMap::kSize;
}  // namespace

void BuildMapBitmap(const std::uint32_t* cells, PixelSurface& bitmap) {
    BuildMapBitmap(cells, TraceMap::Area{0, 0, kSize, kSize}, bitmap);
}

void BuildMapBitmap(const std::uint32_t* cells, TraceMap::Area area, PixelSurface& bitmap) {
    constexpr int kBlock = 16;  // transpose in tiles so reads and writes stay in cache
    const int rowEnd = std::min(area.bottom, kSize), colEnd = std::min(area.right, kSize);
    std::uint32_t* out = bitmap.Data();
    for (int r0 = std::max(area.top, 0); r0 < rowEnd; r0 += kBlock) {
        const int r1 = std::min(r0 + kBlock, rowEnd);
        for (int c0 = std::max(area.left, 0); c0 < colEnd; c0 += kBlock) {
            const int c1 = std::min(c0 + kBlock, colEnd);
            for (int c = c0; c < c1; ++c) {
                // Starts at the row's last pixel and steps back by r: cell row 10, column 20 lands
                // on bitmap row 235, column 245.
                std::uint32_t* dst = out + (kSize - 1 - c) * kSize + (kSize - 1);
                for (int r = r0; r < r1; ++r) {
                    // The floor is ORed in, so a channel of 0x40 becomes 0x60.
                    dst[-r] = (cells[r * kSize + c] & 0x00FFFFFFu) | 0xFF202020u;
                }
            }
        }
    }
}

// Edges are half-open: cell rows 10 to 11 give columns 245 to 246.
canvas::Rect BitmapAreaOf(TraceMap::Area cells) {
    if (cells.Empty()) return {};
    // Column X goes to row 255 - X, row Y to column 255 - Y.
    return {kSize - cells.bottom, kSize - cells.right, kSize - cells.top, kSize - cells.left};
}

}  // namespace korvex
