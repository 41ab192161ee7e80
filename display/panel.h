#pragma once
// Pieces of one display call, each drawing through a PanelPainter from a
// read-only view of what the panel shows. The dialog runs them in its order
// of work; they are apart so each stays small.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/box_images.h"
#include "display/display_resources.h"
#include "display/panel_view.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/pixel_surface.h"
#include "platform/text_renderer.h"

namespace korvex::panel {

// Where and how the panel is drawn: the window's client surface, the text
// renderer, the buffers kept between calls, the scale factors and the DPI
// the box texts are sized for.
struct PanelTarget {
    PixelSurface& window;
    TextRenderer& text;
    DisplayResources& resources;
    double scaleX;
    double scaleY;
    unsigned dpiY;
};

// Panel pixels to window pixels, and boxes stretched into place.
class PanelPainter {
public:
    explicit PanelPainter(const PanelTarget& target);

    int X(int v) const;
    int Y(int v) const;
    PixelSurface& Window() { return m_target.window; }
    const PanelTarget& Target() const { return m_target; }
    int PointTenths() const { return m_pointTenths; }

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
    PanelTarget m_target;
    int m_pointTenths;
};

// Sets a label's text only when it differs from what the label shows.
void UpdateLabel(Controls& controls, int id, const std::string& text);

// Firmware box, when forced or when the version changed since shownVersion,
// which then takes the version shown.
void FirmwareBox(const PanelTarget& target, const PanelView& view, bool force, int& shownVersion);

// The three step boxes under the gate tiles, and how each looks.
enum class StepRow { Calibration, Test, FineTune };
enum class Look { Idle, Awaiting, Done };
void StepBox(PanelPainter& painter, StepRow row, Look look, std::string_view text);
// The fine-tune box: awaiting while lines are moved and not applied, done
// once they are saved.
void FineTuneBox(PanelPainter& painter, const PanelView& view);

// Sample count and the calibration value labels, set only when what they
// show changed since the call that set them.
void CalibrationLabels(Controls& controls, ShownLabels& shown, const PanelView& view);
// Gate tiles (the one under test blinking on the clock).
void GateTiles(PanelPainter& painter, const PanelView& view, Clock& clock);

}  // namespace korvex::panel
