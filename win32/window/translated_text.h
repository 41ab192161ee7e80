#pragma once
// The window's drawn texts (step boxes, step pictures) in the user's
// language: each text is translated as the controls translate theirs, then
// drawn with GDI.
#include "win32/text/gdi_text_renderer.h"

namespace korvex::win32 {

class TranslatedGdiText final : public TextRenderer {
public:
    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb color, std::optional<Rgb> background) override;
    int TextWidth(std::string_view text, int pointTenths, double dpiY) override;

private:
    GdiTextRenderer m_gdi;
};

}  // namespace korvex::win32
