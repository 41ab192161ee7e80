#pragma once
#include <optional>
#include <string_view>

#include "platform/pixel_surface.h"

namespace korvex {

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

// Draws one line of text into a pixel surface, centred horizontally and
// vertically in the rectangle and clipped to it, in a sans-serif face.
// pointTenths is the font size in tenths of a point; dpiY turns it into a
// character height (pixels = pointTenths / 10 * dpiY / 72). With background
// set the rectangle's text cells are filled opaque with it first.
// An '&&' in text shows as one '&' (prefix processing).
// User-interface thread only.
class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    virtual void DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                          int pointTenths, double dpiY, Rgb color,
                          std::optional<Rgb> background) = 0;
    // The width in pixels DrawText would give the text at that size; 0 when
    // the renderer cannot tell (nothing is then made smaller to fit).
    virtual int TextWidth(std::string_view text, int pointTenths, double dpiY) {
        (void)text;
        (void)pointTenths;
        (void)dpiY;
        return 0;
    }
};

// Draws nothing: for logic tests that do not look at glyphs.
class NullTextRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface&, const TextRect&, std::string_view, int, double, Rgb,
                  std::optional<Rgb>) override {}
};

}  // namespace korvex
