#pragma once
// What the display last put at each place of the window, so that an image
// still standing there is not copied again on the next call. It holds only
// while every drawing on the window's places is noted here (Put or Forget):
// the display draws its panels and the step pictures through it, and a
// drawing it does not see (a paint of the whole window, the discovery's step
// pictures) must be followed by ForgetAll.
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixel_surface.h"

namespace korvex {

class ShownPlaces {
public:
    // Key of a plain fill in one colour (box images number from 1 up, well
    // below these).
    static constexpr std::uint64_t FillKey(Rgb colour) {
        return (1ull << 63) | (colour & 0xFFFFFFu);
    }
    static constexpr std::uint64_t kMapKey = 1ull << 62;
    static constexpr std::uint64_t PictureKey(int id) {
        return (1ull << 61) | static_cast<std::uint32_t>(id);
    }

    // Before drawing on the window: a surface other than the one drawn on
    // last (another buffer or size) shows none of it.
    void Follow(const PixelSurface& window);
    // Whether the place at exactly this rectangle shows what `key` drew.
    bool Shows(canvas::Rect at, std::uint64_t key) const;
    // `key` has just been drawn at `at`; what stood where it lies is gone.
    void Put(canvas::Rect at, std::uint64_t key);
    // Something else has been drawn over `at`.
    void Forget(canvas::Rect at);
    void ForgetAll() {
        m_entries.clear();
        ++m_version;
    }
    // Changes whenever what is noted here may have changed.
    std::uint64_t Version() const { return m_version; }

private:
    struct Entry {
        canvas::Rect at;
        std::uint64_t key;
    };
    std::vector<Entry> m_entries;
    const std::uint32_t* m_data = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_version = 0;
};

}  // namespace korvex
