#pragma once
#include <string>

#include "platform/pixel_surface.h"

namespace korvex::headless {

// Writes the surface as a PNG file. Returns false with a reason on failure.
bool WritePng(const PixelSurface& surface, const std::string& path, std::string& error);

}  // namespace korvex::headless
