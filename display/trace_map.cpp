#include "display/trace_map.h"

#include <algorithm>
#include <utility>

namespace korvex {

namespace {

TraceMap::Area Union(const TraceMap::Area& a, const TraceMap::Area& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

void TraceMap::Clear() {
    // Only the marked area holds anything; the cells outside it are zero
    // already and stay unchanged for the reader.
    for (int y = m_marked.top; y < m_marked.bottom; ++y) {
        std::fill(m_cells.get() + y * kSize + m_marked.left,
                  m_cells.get() + y * kSize + m_marked.right, 0u);
    }
    m_visited.Clear();
    ++m_changes;
    m_changed = Union(m_changed, m_marked);
    m_marked = {};
}

void TraceMap::StartRun() { m_visited.Clear(); }

void TraceMap::Changed(int x, int y) {
    ++m_changes;
    const Area cell{x, y, x + 1, y + 1};
    m_changed = Union(m_changed, cell);
    m_marked = Union(m_marked, cell);
}

TraceMap::Area TraceMap::TakeChangedArea() { return std::exchange(m_changed, Area{}); }

void TraceMap::MarkLever(int x, int y) {
    if (x < 6 || x > 249 || y < 6 || y > 249) return;
    std::uint32_t& cell = m_cells[y * kSize + x];
    // A cell marked before the run began counts again once the lever is back.
    if (!m_visited.Visited(x, y)) m_visited.Mark(x, y);
    if ((cell | kLeverMark) == cell) return;  // a mark adds nothing twice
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
