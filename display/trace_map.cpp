#include "display/trace_map.h"

#include <algorithm>

namespace korvex {

void TraceMap::Clear() { std::fill_n(m_cells.get(), kSize * kSize, 0u); }

void TraceMap::MarkLever(int x, int y) {
    if (x >= 6 && x <= 249 && y >= 6 && y <= 249) m_cells[y * kSize + x] |= kLeverMark;
}

void TraceMap::MarkPoint(std::uint8_t x, std::uint8_t y) { m_cells[y * kSize + x] |= kPointMark; }

void TraceMap::CopyTo(std::uint32_t* out) const { std::copy_n(m_cells.get(), kSize * kSize, out); }

}  // namespace korvex
