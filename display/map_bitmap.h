#pragma once
#include <cstdint>

#include "display/trace_map.h"
#include "platform/canvas.h"
#include "platform/pixel_surface.h"

namespace korvex {

// Turns a copy of the trace map (row Y, column X, 65,536 words) into the
// 256 x 256 map bitmap: the cell at row r, column c lands on pixel
// (255 - r, 255 - c), so a lever at X, Y shows at (255 - Y, 255 - X). Every
// pixel gets a floor of 0x20 per channel so unvisited cells show dark grey.
// bitmap must be 256 x 256.
void BuildMapBitmap(const std::uint32_t* cells, PixelSurface& bitmap);
// The same for the cells of one area only; the rest of the bitmap is left.
void BuildMapBitmap(const std::uint32_t* cells, TraceMap::Area area, PixelSurface& bitmap);
// The bitmap pixels the cells of an area land on.
canvas::Rect BitmapAreaOf(TraceMap::Area cells);

}  // namespace korvex
