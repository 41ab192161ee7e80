#include "res/step_pictures.h"

namespace korvex::res {

PixelSurface MakeStepPicture(int resourceId, TextRenderer& text) {
    (void)resourceId;
    (void)text;
    return PixelSurface(kTileWidth, kTileHeight, MakeRgb(192, 192, 192));
}

}  // namespace korvex::res
