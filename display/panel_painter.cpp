#include "display/panel.h"
#include "platform/canvas.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::panel {

PanelPainter::PanelPainter(CZentraGearShiftDlg& dlg)
    : m_dlg(dlg),
      m_window(dlg.m_ports.window.ClientSurface()),
      // Boxes are drawn unscaled and then stretched, so their text is made
      // smaller by the vertical factor first.
      m_pointTenths(static_cast<int>(160 / dlg.m_dScaleY)) {
    dlg.m_display.shown.Follow(m_window);
}

int PanelPainter::X(int v) const { return canvas::Scale(v, m_dlg.m_dScaleX); }
int PanelPainter::Y(int v) const { return canvas::Scale(v, m_dlg.m_dScaleY); }

void PanelPainter::Box(int left, int top, int w, int h, Rgb brush, Rgb textColour,
                       std::string_view text) {
    const BoxLook look{
        w, h, brush, textColour, text, m_pointTenths, static_cast<double>(m_dlg.m_options.dpiY)};
    std::uint64_t key = 0;
    const PixelSurface& image = m_dlg.m_display.boxes.Get(m_dlg.m_ports.text, look, &key);
    Place(image, key, left, top, w, h);
}

void PanelPainter::Place(const PixelSurface& src, std::uint64_t key, int left, int top, int w,
                         int h) {
    const int x = X(left), y = Y(top);
    const canvas::Rect to{x, y, x + X(w), y + Y(h)};
    ShownPlaces& shown = m_dlg.m_display.shown;
    if (shown.Shows(to, key)) return;
    canvas::StretchCopy(src, {0, 0, w, h}, m_window, to);
    shown.Put(to, key);
}

void PanelPainter::Update(const PixelSurface& src, std::uint64_t key, int left, int top, int w,
                          int h, const std::vector<canvas::Rect>* changed) {
    const int x = X(left), y = Y(top);
    const canvas::Rect from{0, 0, w, h}, to{x, y, x + X(w), y + Y(h)};
    ShownPlaces& shown = m_dlg.m_display.shown;
    if (changed && shown.Shows(to, key)) {
        for (const canvas::Rect& area : *changed) {
            const canvas::Rect only = canvas::StretchedArea(from, to, area);
            if (!canvas::Empty(only)) canvas::StretchCopy(src, from, m_window, to, only);
        }
        return;
    }
    canvas::StretchCopy(src, from, m_window, to);
    shown.Put(to, key);
}

void PanelPainter::Fill(int left, int top, int w, int h, Rgb colour) {
    const int x = X(left), y = Y(top);
    const canvas::Rect to{x, y, x + X(w), y + Y(h)};
    const std::uint64_t key = ShownPlaces::FillKey(colour);
    if (m_dlg.m_display.shown.Shows(to, key)) return;
    canvas::FillRect(m_window, to, colour);
    m_dlg.m_display.shown.Put(to, key);
}

}  // namespace korvex::panel
