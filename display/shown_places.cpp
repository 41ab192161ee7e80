/*
 * Keeps a list of rectangles and the key of what was last drawn at each, so that a caller can ask
 * whether a drawing still stands. Follow comes first, since another buffer or size empties the
 * list. Shows then answers for one place, and Put or Forget records what was drawn there. Each
 * change of the list moves the version on, which makes keys built on it stale.
 */
#include "display/shown_places.h"

#include <algorithm>

namespace korvex {

namespace {
bool Same(canvas::Rect a, canvas::Rect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

void ShownPlaces::Follow(const PixelSurface& window) {
    if (window.Data() == m_data && window.Width() == m_width && window.Height() == m_height) {
        return;
    }
    m_entries.clear();
    ++m_version;
    m_data = window.Data();
    m_width = window.Width();
    m_height = window.Height();
}

bool ShownPlaces::Shows(canvas::Rect at, std::uint64_t key) const {
    // Edges are compared as passed in, not normalised, so a caller must ask with the same
    // rectangle it gave to Put.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.key == key && Same(e.at, at); });
}

void ShownPlaces::Put(canvas::Rect at, std::uint64_t key) {
    // Overlapping entries go first, even those only partly covered, so the entries kept never
    // overlap each other.
    Forget(at);
    ++m_version;
    if (!canvas::Empty(canvas::Normalised(at))) m_entries.push_back({at, key});
}

void ShownPlaces::Forget(canvas::Rect at) {
    at = canvas::Normalised(at);
    const auto erased = std::erase_if(m_entries, [&](const Entry& e) {
        return !canvas::Empty(canvas::Intersection(canvas::Normalised(e.at), at));
    });
    // The version stays when nothing was erased, so drawing elsewhere does not force a redraw.
    if (erased != 0) ++m_version;
}

}  // namespace korvex
