#pragma once
// The step boxes and gate tiles as finished images: white outline, brush
// interior, one line of text centred. The panel shows only a few dozen
// distinct ones, so each is rendered once and kept; a display call then only
// stretches it into place instead of laying out text 25 times a second.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_surface.h"
#include "platform/text_renderer.h"

namespace korvex {

struct BoxLook {
    int width = 0;
    int height = 0;
    Rgb brush = 0;
    Rgb textColour = 0;
    std::string_view text;
    int pointTenths = 0;
    double dpiY = 96.0;
};

class BoxImages {
public:
    // The image for the look, rendered on first use. The reference stays valid
    // until the next Get or Clear. key, when given, gets a number that no
    // other image of this object ever had, so a caller can tell whether an
    // image it placed before is this one.
    const PixelSurface& Get(TextRenderer& renderer, const BoxLook& look,
                            std::uint64_t* key = nullptr);
    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }

    // Renders one box into the top-left w x h of a surface (at least that big).
    static void Render(TextRenderer& renderer, const BoxLook& look, PixelSurface& surface);

private:
    struct Entry {
        int width, height;
        Rgb brush, textColour;
        int pointTenths;
        double dpiY;
        std::string text;
        PixelSurface image;
        std::uint64_t key;
    };
    // A bound in case a caller ever feeds changing texts: start over rather
    // than grow without end.
    static constexpr std::size_t kMaxEntries = 256;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextKey = 1;
};

}  // namespace korvex
