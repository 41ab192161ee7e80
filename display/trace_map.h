#pragma once
#include <cstdint>
#include <memory>

namespace korvex {

// 256 x 256 cells of every lever position reached since the last clear; row Y,
// column X. A cell is the OR of the marks it received.
class TraceMap {
public:
    static constexpr int kSize = 256;
    static constexpr std::uint32_t kLeverMark = 0xFFCFCFCFu;
    static constexpr std::uint32_t kPointMark = 0xFF0000AFu;

    TraceMap() : m_cells(new std::uint32_t[kSize * kSize]()) {}

    std::uint32_t* Row(int y) { return m_cells.get() + y * kSize; }
    const std::uint32_t* Row(int y) const { return m_cells.get() + y * kSize; }
    std::uint32_t Cell(int y, int x) const { return m_cells[y * kSize + x]; }
    const std::uint32_t* Data() const { return m_cells.get(); }

    void Clear();
    // The lever mark, only for 6 <= x, y <= 249.
    void MarkLever(int x, int y);
    // A further point: every byte value is a valid index.
    void MarkPoint(std::uint8_t x, std::uint8_t y);
    // Row after row into 65,536 words.
    void CopyTo(std::uint32_t* out) const;

private:
    std::unique_ptr<std::uint32_t[]> m_cells;
};

}  // namespace korvex
