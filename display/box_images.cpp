#include "display/box_images.h"

#include "display/palette.h"
#include "platform/canvas.h"

namespace korvex {

void BoxImages::Render(TextRenderer& renderer, const BoxLook& look, PixelSurface& surface) {
    canvas::Rectangle(surface, {0, 0, look.width, look.height}, palette::kWhite, look.brush);
    renderer.DrawText(surface, TextRect{0, 0, look.width, look.height}, look.text, look.pointTenths,
                      look.dpiY, look.textColour, std::nullopt);
}

const PixelSurface& BoxImages::Get(TextRenderer& renderer, const BoxLook& look,
                                   std::uint64_t* key) {
    for (const Entry& e : m_entries) {
        if (e.width == look.width && e.height == look.height && e.brush == look.brush &&
            e.textColour == look.textColour && e.pointTenths == look.pointTenths &&
            e.dpiY == look.dpiY && e.text == look.text) {
            if (key) *key = e.key;
            return e.image;
        }
    }
    if (m_entries.size() >= kMaxEntries) m_entries.clear();
    Entry& e = m_entries.emplace_back(Entry{look.width, look.height, look.brush, look.textColour,
                                            look.pointTenths, look.dpiY, std::string(look.text),
                                            PixelSurface(look.width, look.height), m_nextKey++});
    Render(renderer, look, e.image);
    if (key) *key = e.key;
    return e.image;
}

}  // namespace korvex
