#include "display/map_bitmap.h"

namespace korvex {

void BuildMapBitmap(const std::uint32_t* cells, PixelSurface& bitmap) {
    constexpr int kSize = 256;
    constexpr int kBlock = 16;  // transpose in tiles so reads and writes stay in cache
    std::uint32_t* out = bitmap.Data();
    for (int r0 = 0; r0 < kSize; r0 += kBlock) {
        for (int c0 = 0; c0 < kSize; c0 += kBlock) {
            for (int c = c0; c < c0 + kBlock; ++c) {
                std::uint32_t* dst = out + (kSize - 1 - c) * kSize + (kSize - 1);
                for (int r = r0; r < r0 + kBlock; ++r) {
                    dst[-r] = (cells[r * kSize + c] & 0x00FFFFFFu) | 0xFF202020u;
                }
            }
        }
    }
}

}  // namespace korvex
