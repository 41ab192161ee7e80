#include "display/canvas.h"
#include "display/panel.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::panel {

PanelPainter::PanelPainter(CZentraGearShiftDlg& dlg)
    : m_dlg(dlg),
      m_window(dlg.m_ports.window.ClientSurface()),
      // Boxes are drawn unscaled and then stretched, so their text is made
      // smaller by the vertical factor first.
      m_pointTenths(static_cast<int>(160 / dlg.m_dScaleY)) {}

int PanelPainter::X(int v) const { return canvas::Scale(v, m_dlg.m_dScaleX); }
int PanelPainter::Y(int v) const { return canvas::Scale(v, m_dlg.m_dScaleY); }

void PanelPainter::Box(int left, int top, int w, int h, Rgb brush, Rgb textColour,
                       std::string_view text) {
    const BoxLook look{
        w, h, brush, textColour, text, m_pointTenths, static_cast<double>(m_dlg.m_options.dpiY)};
    const PixelSurface& image = m_dlg.m_display.boxes.Get(m_dlg.m_ports.text, look);
    Place(image, left, top, w, h);
}

void PanelPainter::Place(const PixelSurface& src, int left, int top, int w, int h) {
    const int x = X(left), y = Y(top);
    canvas::StretchCopy(src, {0, 0, w, h}, m_window, {x, y, x + X(w), y + Y(h)});
}

void PanelPainter::Fill(int left, int top, int w, int h, Rgb colour) {
    const int x = X(left), y = Y(top);
    canvas::FillRect(m_window, {x, y, x + X(w), y + Y(h)}, colour);
}

}  // namespace korvex::panel
