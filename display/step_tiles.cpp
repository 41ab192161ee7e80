// The three step pictures beside the panel.
#include "display/step_tiles.h"

#include <algorithm>

#include "platform/canvas.h"
#include "res/step_pictures.h"

namespace korvex::panel {
namespace {

// Panel position of the tiles: one column at x 590, 23 pixels apart.
constexpr int kTileLeft = 590;
// These tops and the left edge are repeated in panel_places.cpp, where StepPicturePlace must give
// the same rectangles.
constexpr std::array<int, 3> kTileTops{17, 120, 223};

}  // namespace

void DrawStepPictures(PixelSurface& client, const std::array<PixelSurface, 7>& tiles,
                      const std::array<int, 3>& ids, double scaleX, double scaleY) {
    for (std::size_t t = 0; t < ids.size(); ++t) {
        // The position of an id in kStepPictureIds is also its index in tiles, so the two must
        // keep the same order and each id must be in the list. The third id listed, for example,
        // picks tiles[2].
        const auto it = std::find(res::kStepPictureIds.begin(), res::kStepPictureIds.end(), ids[t]);
        const PixelSurface& picture =
            tiles[static_cast<std::size_t>(it - res::kStepPictureIds.begin())];
        const int left = canvas::Scale(kTileLeft, scaleX);
        const int top = canvas::Scale(kTileTops[t], scaleY);
        // Size and position are scaled separately, so a picture has the same size in each of the
        // three rows.
        const int width = canvas::Scale(res::kTileWidth, scaleX);
        const int height = canvas::Scale(res::kTileHeight, scaleY);
        canvas::StretchCopy(picture, {0, 0, res::kTileWidth, res::kTileHeight}, client,
                            {left, top, left + width, top + height});
    }
}

}  // namespace korvex::panel
