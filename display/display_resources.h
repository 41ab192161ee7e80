#pragma once
// Buffers the display keeps from call to call so that a refresh allocates
// nothing once it has run: the 256 x 256 canvas (map bitmap, then scratch),
// the finished box and tile images, and the text of the label being set.
#include <cstdint>
#include <string>

#include "display/box_images.h"
#include "platform/pixel_surface.h"

namespace korvex {

struct DisplayResources {
    PixelSurface canvas;  // sized on first use
    // The map bitmap of the trace map's cells alone, and the trace map's
    // change count it was built at.
    PixelSurface mapCells;
    std::uint64_t mapCellsChanges = 0;
    BoxImages boxes;
    std::string labelText;
};

}  // namespace korvex
