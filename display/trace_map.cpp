#include "display/trace_map.h"

#include <algorithm>

#include "zones/score_zone.h"

namespace korvex {

void TraceMap::Clear() {
    std::fill_n(m_cells.get(), kSize * kSize, 0u);
    m_visited.Clear();
    ++m_changes;
}

void TraceMap::MarkLever(int x, int y) {
    if (x < 6 || x > 249 || y < 6 || y > 249) return;
    std::uint32_t& cell = m_cells[y * kSize + x];
    if ((cell | kLeverMark) == cell) return;  // a mark adds nothing twice
    if (!IsVisitedCell(cell)) m_visited.Mark(x, y);
    cell |= kLeverMark;
    ++m_changes;
}

void TraceMap::MarkPoint(std::uint8_t x, std::uint8_t y) {
    std::uint32_t& cell = m_cells[y * kSize + x];
    if ((cell | kPointMark) == cell) return;
    cell |= kPointMark;
    ++m_changes;
}

void TraceMap::CopyTo(std::uint32_t* out) const { std::copy_n(m_cells.get(), kSize * kSize, out); }

}  // namespace korvex
