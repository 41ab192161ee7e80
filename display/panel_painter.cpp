/*
 * Draws boxes, images and plain fills at panel coordinates scaled to the window, skipping what is
 * already there. Each drawing method asks the shared record of shown places for its target
 * rectangle and key, and notes them after drawing. Code that paints the window directly must make
 * the record forget that area, as FirmwareBox does, or a later call may skip a needed redraw.
 */
#include "display/panel.h"
#include "platform/canvas.h"

namespace korvex::panel {

// The point size is in tenths and truncated: a vertical factor of 2 gives 80, 1.5 gives 106. The
// factor must not be zero.
PanelPainter::PanelPainter(const PanelTarget& target)
    : m_target(target),
      // Boxes are drawn unscaled and then stretched, so their text is made
      // smaller by the vertical factor first.
      m_pointTenths(static_cast<int>(160 / target.scaleY)) {
    m_target.resources.shown.Follow(m_target.window);
}

int PanelPainter::X(int v) const { return canvas::Scale(v, m_target.scaleX); }
int PanelPainter::Y(int v) const { return canvas::Scale(v, m_target.scaleY); }

void PanelPainter::Box(int left, int top, int w, int h, Rgb brush, Rgb textColour,
                       std::string_view text) {
    const BoxLook look{
        w, h, brush, textColour, text, m_pointTenths, static_cast<double>(m_target.dpiY)};
    std::uint64_t key = 0;
    // The cache also hands back the key that Place uses to recognise the image.
    const PixelSurface& image = m_target.resources.boxes.Get(m_target.text, look, &key);
    Place(image, key, left, top, w, h);
}

void PanelPainter::Place(const PixelSurface& src, std::uint64_t key, int left, int top, int w,
                         int h) {
    const int x = X(left), y = Y(top);
    // The size is scaled apart from the position, so equal boxes stay equal wherever they sit.
    const canvas::Rect to{x, y, x + X(w), y + Y(h)};
    ShownPlaces& shown = m_target.resources.shown;
    if (shown.Shows(to, key)) return;
    canvas::StretchCopy(src, {0, 0, w, h}, m_target.window, to);
    shown.Put(to, key);
}

void PanelPainter::Update(const PixelSurface& src, std::uint64_t key, int left, int top, int w,
                          int h, const std::vector<canvas::Rect>* changed) {
    const int x = X(left), y = Y(top);
    const canvas::Rect from{0, 0, w, h}, to{x, y, x + X(w), y + Y(h)};
    ShownPlaces& shown = m_target.resources.shown;
    // The listed areas are relative to the last placing, so a place showing anything else needs
    // the full copy, as does a null list.
    if (changed && shown.Shows(to, key)) {
        for (const canvas::Rect& area : *changed) {
            const canvas::Rect only = canvas::StretchedArea(from, to, area);
            if (!canvas::Empty(only)) canvas::StretchCopy(src, from, m_target.window, to, only);
        }
        return;
    }
    canvas::StretchCopy(src, from, m_target.window, to);
    shown.Put(to, key);
}

void PanelPainter::Fill(int left, int top, int w, int h, Rgb colour) {
    const int x = X(left), y = Y(top);
    const canvas::Rect to{x, y, x + X(w), y + Y(h)};
    // The colour alone makes the key, so refilling a place with the same colour costs nothing.
    const std::uint64_t key = ShownPlaces::FillKey(colour);
    ShownPlaces& shown = m_target.resources.shown;
    if (shown.Shows(to, key)) return;
    canvas::FillRect(m_target.window, to, colour);
    shown.Put(to, key);
}

}  // namespace korvex::panel
