#pragma once
#include <cstdint>
#include <vector>

namespace korvex {

// 0x00RRGGBB, the layout of a 32-bit bitmap word.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
    return (static_cast<Rgb>(r & 0xFF) << 16) | (static_cast<Rgb>(g & 0xFF) << 8) |
           static_cast<Rgb>(b & 0xFF);
}

// A 32-bit pixel surface, top row first, one word per pixel (0x00RRGGBB in the
// low 24 bits; the top byte is 0xFF so the words can be shown as an opaque
// RGB32 image without conversion). Drawing operations live in display/.
class PixelSurface {
public:
    PixelSurface() = default;
    PixelSurface(int width, int height, Rgb fill = 0)
        : m_width(width),
          m_height(height),
          m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   fill | 0xFF000000u) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint32_t* Data() { return m_pixels.data(); }
    const std::uint32_t* Data() const { return m_pixels.data(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    Rgb Pixel(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y) * m_width + x] & 0x00FFFFFFu;
    }
    void SetPixel(int x, int y, Rgb c) {
        if (Contains(x, y)) m_pixels[static_cast<std::size_t>(y) * m_width + x] = c | 0xFF000000u;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace korvex
