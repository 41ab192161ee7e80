/*
 * Keeps finished box images and looks them up by comparing every field of the look, drawing a new
 * one only on a miss. Drawing fills the outlined box first, then sets the text over it at a size
 * reduced until it fits between the margins.
 */
#include "display/box_images.h"

#include "display/palette.h"
#include "platform/canvas.h"

namespace korvex {
namespace {

// Room kept clear between the text and each side of its box.
constexpr int kTextMargin = 6;
constexpr int kSizeStep = 5;  // tenths of a point
constexpr int kSmallestPointTenths = 60;

// The box's size, or a smaller one whose text keeps its margins.
int FittingPointTenths(TextRenderer& renderer, const BoxLook& look) {
    const int room = look.width - 2 * kTextMargin;
    int size = look.pointTenths;
    // The size is tested before each step, so 62 can end at 57, and text still too wide then is
    // drawn anyway.
    while (size > kSmallestPointTenths && renderer.TextWidth(look.text, size, look.dpiY) > room) {
        size -= kSizeStep;
    }
    return size;
}

}  // namespace

void BoxImages::Render(TextRenderer& renderer, const BoxLook& look, PixelSurface& surface) {
    canvas::Rectangle(surface, {0, 0, look.width, look.height}, palette::kWhite, look.brush);
    renderer.DrawText(surface, TextRect{0, 0, look.width, look.height}, look.text,
                      FittingPointTenths(renderer, look), look.dpiY, look.textColour, std::nullopt);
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
    // m_nextKey runs on across the clear, so a key handed out earlier cannot match a new image.
    if (m_entries.size() >= kMaxEntries) m_entries.clear();
    // The entry owns a copy of the text because look.text is only a view.
    Entry& e = m_entries.emplace_back(Entry{look.width, look.height, look.brush, look.textColour,
                                            look.pointTenths, look.dpiY, std::string(look.text),
                                            PixelSurface(look.width, look.height), m_nextKey++});
    Render(renderer, look, e.image);
    if (key) *key = e.key;
    return e.image;
}

}  // namespace korvex
