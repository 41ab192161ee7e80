#include "display/trace_map.h"

#include <algorithm>
#include <utility>

#include "zones/score_zone.h"

namespace korvex {

void TraceMap::Clear() {
    std::fill_n(m_cells.get(), kSize * kSize, 0u);
    m_visited.Clear();
    ++m_changes;
    m_changed = {0, 0, kSize, kSize};
}

void TraceMap::Changed(int x, int y) {
    ++m_changes;
    if (m_changed.Empty()) {
        m_changed = {x, y, x + 1, y + 1};
        return;
    }
    m_changed.left = std::min(m_changed.left, x);
    m_changed.top = std::min(m_changed.top, y);
    m_changed.right = std::max(m_changed.right, x + 1);
    m_changed.bottom = std::max(m_changed.bottom, y + 1);
}

TraceMap::Area TraceMap::TakeChangedArea() { return std::exchange(m_changed, Area{}); }

void TraceMap::MarkLever(int x, int y) {
    if (x < 6 || x > 249 || y < 6 || y > 249) return;
    std::uint32_t& cell = m_cells[y * kSize + x];
    if ((cell | kLeverMark) == cell) return;  // a mark adds nothing twice
    if (!IsVisitedCell(cell)) m_visited.Mark(x, y);
    cell |= kLeverMark;
    Changed(x, y);
}

void TraceMap::MarkPoint(std::uint8_t x, std::uint8_t y) {
    std::uint32_t& cell = m_cells[y * kSize + x];
    if ((cell | kPointMark) == cell) return;
    cell |= kPointMark;
    Changed(x, y);
}

void TraceMap::CopyTo(std::uint32_t* out) const { std::copy_n(m_cells.get(), kSize * kSize, out); }

}  // namespace korvex
