/*
 * Translates on every draw and keeps no copy, so callers pass the untranslated text; place, size
 * and colours go on to the Qt renderer unchanged.
 */
#include "desktop/translated_text_renderer.h"

#include <string>

#include "i18n/shown_text.h"

namespace korvex::qtwin {

void TranslatedTextRenderer::DrawText(PixelSurface& surface, const TextRect& rect,
                                      std::string_view text, int pointTenths, double dpiY,
                                      Rgb color, std::optional<Rgb> background) {
    const std::string shown = i18n::TranslateShown(text);
    m_qt.DrawText(surface, rect, shown, pointTenths, dpiY, color, background);
}

}  // namespace korvex::qtwin
