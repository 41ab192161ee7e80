#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvex {

// 0x00RRGGBB, the layout of a 32-bit bitmap word.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
    return (static_cast<Rgb>(r & 0xFF) << 16) | (static_cast<Rgb>(g & 0xFF) << 8) |
           static_cast<Rgb>(b & 0xFF);
}

// An area of a surface: left..right-1 by top..bottom-1.
struct SurfaceArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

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
        if (!Contains(x, y)) return;
        m_pixels[static_cast<std::size_t>(y) * m_width + x] = c | 0xFF000000u;
        NoteWritten({x, y, x + 1, y + 1});
    }

    // Whoever writes pixels through Data() notes the area here, so a window
    // showing the surface looks only where something was drawn instead of
    // comparing every pixel every tick. Clipped to the surface; a long list
    // collapses into the box around it.
    void NoteWritten(SurfaceArea a) {
        a = {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, m_width),
             std::min(a.bottom, m_height)};
        if (a.right <= a.left || a.bottom <= a.top) return;
        if (m_written.size() >= kMaxWrittenAreas) {
            SurfaceArea box = a;
            for (const SurfaceArea& w : m_written) {
                box = {std::min(box.left, w.left), std::min(box.top, w.top),
                       std::max(box.right, w.right), std::max(box.bottom, w.bottom)};
            }
            m_written.assign(1, box);
            return;
        }
        m_written.push_back(a);
    }
    // The areas written since the last call, in the order noted.
    std::vector<SurfaceArea> TakeWritten() {
        std::vector<SurfaceArea> taken;
        taken.swap(m_written);
        return taken;
    }

private:
    static constexpr std::size_t kMaxWrittenAreas = 64;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
    std::vector<SurfaceArea> m_written;
};

}  // namespace korvex
