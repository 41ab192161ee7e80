/*
 * Translates each text before passing it to the GDI renderer, for measuring as well as for
 * drawing, so a width from TextWidth is that of the words DrawText puts on the surface.
 */
#include "win32/window/translated_text.h"

#include <string>

#include "i18n/shown_text.h"

namespace korvex::win32 {

void TranslatedGdiText::DrawText(PixelSurface& surface, const TextRect& rect, std::string_view text,
                                 int pointTenths, double dpiY, Rgb color,
                                 std::optional<Rgb> background) {
    m_gdi.DrawText(surface, rect, i18n::TranslateShown(text), pointTenths, dpiY, color, background);
}

int TranslatedGdiText::TextWidth(std::string_view text, int pointTenths, double dpiY) {
    return m_gdi.TextWidth(i18n::TranslateShown(text), pointTenths, dpiY);
}

}  // namespace korvex::win32
