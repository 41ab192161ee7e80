#pragma once
// The window's drawn texts (step boxes, step pictures) in the user's
// language: each text is translated as the window's controls translate
// theirs, then drawn by Qt. The headless runner draws with the plain
// renderer, so its snapshots stay English.
#include "qt_text/qt_text_renderer.h"

namespace korvex::qtwin {

class TranslatedTextRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb color, std::optional<Rgb> background) override;

private:
    QtTextRenderer m_qt;
};

}  // namespace korvex::qtwin
