// The three step pictures beside the panel.
#include <algorithm>

#include "platform/canvas.h"
#include "res/step_pictures.h"
#include "shell/gear_shift_dlg.h"
#include "zones/step_tile_choice.h"

namespace korvex {
namespace {

// Panel position of the tiles: one column at x 590, 23 pixels apart.
constexpr int kTileLeft = 590;
constexpr std::array<int, 3> kTileTops{17, 120, 223};

}  // namespace

// Redraws all three tiles from the current step word and buttons, so it has to run again after
// either changes.
void CZentraGearShiftDlg::DrawStepTiles() {
    const std::array<int, 3> ids = ChooseStepPictures(m_dwStepStates, m_dwButtons);
    PixelSurface& client = m_ports.window.ClientSurface();
    for (std::size_t t = 0; t < ids.size(); ++t) {
        // The position in the id list doubles as the index into m_stepTiles, so both must keep the
        // same order, and an id absent from the list would index past its last entry.
        const auto it = std::find(res::kStepPictureIds.begin(), res::kStepPictureIds.end(), ids[t]);
        const PixelSurface& picture =
            m_stepTiles[static_cast<std::size_t>(it - res::kStepPictureIds.begin())];
        const int left = canvas::Scale(kTileLeft, m_dScaleX);
        const int top = canvas::Scale(kTileTops[t], m_dScaleY);
        // Size is scaled apart from position, so rounding cannot make the tiles differ in size.
        const int width = canvas::Scale(res::kTileWidth, m_dScaleX);
        const int height = canvas::Scale(res::kTileHeight, m_dScaleY);
        canvas::StretchCopy(picture, {0, 0, res::kTileWidth, res::kTileHeight}, client,
                            {left, top, left + width, top + height});
    }
    m_ports.window.SurfaceChanged();
}

}  // namespace korvex
