#pragma once
#include <cstdint>
#include <memory>

#include "zones/visited_bits.h"

namespace korvex {

// 256 x 256 cells of every lever position reached since the last clear; row Y,
// column X. A cell is the OR of the marks it received. Alongside the cells it
// keeps, as bits for the gear-zone search, the cells the lever visited since
// the current calibration run began, and a change count that tells a reader
// whether any cell changed since it looked.
class TraceMap {
public:
    // Cells in columns left..right-1 of rows top..bottom-1; empty when
    // right <= left.
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return right <= left || bottom <= top; }
    };

    static constexpr int kSize = 256;
    static constexpr std::uint32_t kLeverMark = 0xFFCFCFCFu;
    static constexpr std::uint32_t kPointMark = 0xFF0000AFu;

    TraceMap() : m_cells(new std::uint32_t[kSize * kSize]()) {}

    const std::uint32_t* Row(int y) const { return m_cells.get() + y * kSize; }
    std::uint32_t Cell(int y, int x) const { return m_cells[y * kSize + x]; }
    const std::uint32_t* Data() const { return m_cells.get(); }
    const zones::VisitedBits& Visited() const { return m_visited; }
    // Grows with every change of a cell, clears included.
    std::uint64_t Changes() const { return m_changes; }

    void Clear();
    // A calibration run begins: the cells stay on show, but only lever
    // positions marked from now on count as visited for the gear-zone
    // search, so no fit (and no stored calibration) rests on lever work done
    // before the run.
    void StartRun();
    // The lever mark, only for 6 <= x, y <= 249.
    void MarkLever(int x, int y);
    // A further point: every byte value is a valid index.
    void MarkPoint(std::uint8_t x, std::uint8_t y);
    // Row after row into 65,536 words.
    void CopyTo(std::uint32_t* out) const;
    // The cells changed since the last call (all of them the first time and
    // after a clear); for the one reader that redraws only what changed.
    Area TakeChangedArea();

private:
    std::unique_ptr<std::uint32_t[]> m_cells;
    zones::VisitedBits m_visited;
    std::uint64_t m_changes = 0;
    Area m_changed{0, 0, kSize, kSize};
    // The cells marked since the last clear lie within this area: a clear
    // need only zero it, and only it changes.
    Area m_marked{};

    void Changed(int x, int y);
};

}  // namespace korvex
