#pragma once
#include "platform/text_renderer.h"

namespace korvex {

// Text through GDI into a pixel surface: the rectangle is copied into a DIB
// section, drawn with DrawTextW in a sans-serif face and copied back.
class GdiTextRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                  int pointTenths, double dpiY, Rgb color, std::optional<Rgb> background) override;
    int TextWidth(std::string_view text, int pointTenths, double dpiY) override;
};

}  // namespace korvex
