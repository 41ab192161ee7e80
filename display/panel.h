#pragma once
// Pieces of one display call, each working on the dialog's members and
// drawing through a PanelPainter. RefreshDisplay runs them in its order of
// work; they are apart so each stays small.
#include <cstdint>
#include <string_view>
#include <vector>

#include "display/box_images.h"
#include "platform/canvas.h"
#include "platform/pixel_surface.h"

namespace korvex {

class CZentraGearShiftDlg;

namespace panel {

// Panel pixels to window pixels, and boxes stretched into place.
class PanelPainter {
public:
    explicit PanelPainter(CZentraGearShiftDlg& dlg);

    int X(int v) const;
    int Y(int v) const;
    PixelSurface& Window() { return m_window; }

    // A box or tile of w x h panel pixels at (left, top): white outline, brush
    // interior, text centred, stretched by the scale factors.
    void Box(int left, int top, int w, int h, Rgb brush, Rgb textColour, std::string_view text);
    // Copies a w x h area of src, from its top-left corner, to a panel place,
    // unless the place shows the image of this key (which never changes)
    // already.
    void Place(const PixelSurface& src, std::uint64_t key, int left, int top, int w, int h);
    // The same for an image that changes from call to call: when the place
    // shows the key's image as it was last placed and `changed` is given,
    // only the areas of src (src coordinates) listed in it are copied.
    void Update(const PixelSurface& src, std::uint64_t key, int left, int top, int w, int h,
                const std::vector<canvas::Rect>* changed);
    // Fills a panel area with one colour (what copying a plain bitmap gives).
    void Fill(int left, int top, int w, int h, Rgb colour);

private:
    CZentraGearShiftDlg& m_dlg;
    PixelSurface& m_window;
    int m_pointTenths;
};

// Firmware box, when forced or when the version changed.
void FirmwareBox(CZentraGearShiftDlg& dlg, bool force);
// Fine-tune box, Apply, calibration and test boxes, captions and step moves.
void StepBoxes(CZentraGearShiftDlg& dlg, PanelPainter& painter);
// Sample count and the calibration value labels.
void CalibrationLabels(CZentraGearShiftDlg& dlg);
// Gate tiles, then one step of the gate test.
void GateTiles(CZentraGearShiftDlg& dlg, PanelPainter& painter);

}  // namespace panel
}  // namespace korvex
