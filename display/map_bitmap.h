#pragma once
#include <cstdint>

#include "platform/pixel_surface.h"

namespace korvex {

// Turns a copy of the trace map (row Y, column X, 65,536 words) into the
// 256 x 256 map bitmap: the cell at row r, column c lands on pixel
// (255 - r, 255 - c), so a lever at X, Y shows at (255 - Y, 255 - X). Every
// pixel gets a floor of 0x20 per channel so unvisited cells show dark grey.
// bitmap must be 256 x 256.
void BuildMapBitmap(const std::uint32_t* cells, PixelSurface& bitmap);

}  // namespace korvex
