#pragma once
#include <array>

#include "platform/pixel_surface.h"
#include "platform/text_renderer.h"

namespace korvex::res {

// Resource ids of the seven step pictures, in the order the dialog holds them.
constexpr int kTileBlank = 130;
constexpr int kTileH8Calibration = 140;
constexpr int kTileH8Test = 136;
constexpr int kTileH8FineTune = 137;
constexpr int kTileSeqCalibration = 135;
constexpr int kTileSeqTest = 141;
constexpr int kTileSeqFineTune = 142;
constexpr std::array<int, 7> kStepPictureIds{kTileBlank,      kTileH8Calibration,  kTileH8Test,
                                             kTileH8FineTune, kTileSeqCalibration, kTileSeqTest,
                                             kTileSeqFineTune};
constexpr int kTileWidth = 200;
constexpr int kTileHeight = 80;

// Draws the 200 x 80 picture of a resource id (a blank tile for unknown ids).
PixelSurface MakeStepPicture(int resourceId, TextRenderer& text);

}  // namespace korvex::res
