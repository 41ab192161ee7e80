#pragma once
// Small trace maps for the gear-zone tests.
#include <cstdint>
#include <vector>

#include "display/trace_map.h"

namespace korvex::testing {

class ZoneMap {
public:
    ZoneMap() : m_cells(256 * 256, 0) {}
    // Marks the cell at column x, row y as the lever would (off-map is ignored).
    void Visit(int x, int y, std::uint32_t mark = TraceMap::kLeverMark) {
        if (x >= 0 && y >= 0 && x < 256 && y < 256) m_cells[y * 256 + x] |= mark;
    }
    void Unvisit(int x, int y) {
        if (x >= 0 && y >= 0 && x < 256 && y < 256) m_cells[y * 256 + x] = 0;
    }
    void Disc(int cx, int cy, int r) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Visit(x, y);
    }
    void Row(int y, int x1, int x2) {
        for (int x = x1; x <= x2; ++x) Visit(x, y);
    }
    void Column(int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y) Visit(x, y);
    }
    const std::uint32_t* Data() const { return m_cells.data(); }

private:
    std::vector<std::uint32_t> m_cells;
};

// An H gate as calibration leaves it: a blob at each of the eight gear ends
// (even gears at column 56, odd at 200; rows 40, 90, 140, 190 from R/7 down to
// 2/1), each gate's slot to the neutral lane at column 128, and the lane.
inline ZoneMap SyntheticHMap() {
    ZoneMap m;
    for (int row : {40, 90, 140, 190}) {
        m.Disc(56, row, 4);
        m.Disc(200, row, 4);
        m.Row(row, 56, 200);
    }
    m.Column(128, 40, 190);
    return m;
}

}  // namespace korvex::testing
