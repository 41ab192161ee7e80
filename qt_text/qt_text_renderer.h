#pragma once
#include <string>

#include "platform/text_renderer.h"

namespace korvex {

// Text through QPainter straight into a PixelSurface's words (no copy): the
// surface is wrapped as an RGB32 QImage. Needs a QGuiApplication (the
// offscreen platform is enough).
class QtTextRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb color, std::optional<Rgb> background) override;
    int TextWidth(std::string_view text, int pointTenths, double dpiY) override;

    // The family the font system really gives for the text face. Without an
    // installed font Qt silently draws boxes; this lets a check see that.
    static std::string ResolvedFamily();
};

}  // namespace korvex
