#pragma once
// The three step pictures beside the panel.
#include <array>

#include "platform/pixel_surface.h"

namespace korvex::panel {

// Draws the pictures of the given resource ids (one of each of the seven
// loaded tiles, in resource order) in their column, stretched by the scale
// factors.
void DrawStepPictures(PixelSurface& client, const std::array<PixelSurface, 7>& tiles,
                      const std::array<int, 3>& ids, double scaleX, double scaleY);

}  // namespace korvex::panel
