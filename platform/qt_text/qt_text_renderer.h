#pragma once
#include "platform/text_renderer.h"

namespace korvex {

// Text through QPainter straight into a PixelSurface's words (no copy): the
// surface is wrapped as an RGB32 QImage. Needs a QGuiApplication (the
// offscreen platform is enough).
class QtTextRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb color,
                  std::optional<Rgb> background) override;
};

}  // namespace korvex
