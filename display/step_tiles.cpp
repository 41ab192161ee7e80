// The three step pictures beside the panel.
#include "display/step_tiles.h"

#include <algorithm>

#include "display/panel_geometry.h"
#include "platform/canvas.h"
#include "res/step_pictures.h"

namespace korvex::panel {
using geometry::kPictureLeft;
using geometry::kPictureTops;

// Draws straight onto the client surface and notes nothing in ShownPlaces, so a caller that keeps
// one has to forget these places itself.
void DrawStepPictures(PixelSurface& client, const std::array<PixelSurface, 7>& tiles,
                      const std::array<int, 3>& ids, double scaleX, double scaleY) {
    for (std::size_t t = 0; t < ids.size(); ++t) {
        // The position of the id in the resource list is also the index of its tile, so each id
        // passed in must be in that list.
        const auto it = std::find(res::kStepPictureIds.begin(), res::kStepPictureIds.end(), ids[t]);
        const PixelSurface& picture =
            tiles[static_cast<std::size_t>(it - res::kStepPictureIds.begin())];
        const int left = canvas::Scale(kPictureLeft, scaleX);
        const int top = canvas::Scale(kPictureTops[t], scaleY);
        // Size is scaled apart from the position, so the three pictures come out equally large
        // wherever their tops round to.
        const int width = canvas::Scale(res::kTileWidth, scaleX);
        const int height = canvas::Scale(res::kTileHeight, scaleY);
        canvas::StretchCopy(picture, {0, 0, res::kTileWidth, res::kTileHeight}, client,
                            {left, top, left + width, top + height});
    }
}

}  // namespace korvex::panel
