#pragma once
// The visited cells of a 256 x 256 trace map as bits, for scoring zones with
// a few word operations per row instead of a test per cell. Kept twice: by
// row (line = row, bit = column) and by column (line = column, bit = row), so
// a ring's bounding box is found from the outside in along both axes. Also
// keeps the used rectangle, the span of rows and columns holding visited
// cells.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace korvex::zones {

class VisitedBits {
public:
    static constexpr int kSize = 256;
    // Bits of zeros on either side of a line, so a window reaching up to 36
    // cells beyond the map's edge reads zeros without a bounds test.
    static constexpr int kPadBits = 128;
    static constexpr int kLineBytes = 64;  // 128 + 256 + 128 bits

    VisitedBits();
    // From a row-major map of 65,536 cells (visited: bits 8..15 not all zero).
    explicit VisitedBits(const std::uint32_t* map) : VisitedBits() { Build(map); }
    VisitedBits(const VisitedBits& other);
    VisitedBits& operator=(const VisitedBits& other);

    void Build(const std::uint32_t* map);
    void Clear();
    // One cell became visited (row y, column x, both 0..255).
    void Mark(int x, int y) {
        SetBit(RowLine(y), x);
        SetBit(ColumnLine(x), y);
        m_blockRows[y >> 3] |= 1u << (x >> 3);
        m_blockCols[x >> 3] |= 1u << (y >> 3);
        m_rowBlocks[y] |= 1u << (x >> 3);
        m_colBlocks[x] |= 1u << (y >> 3);
        if (y < m_firstRow) m_firstRow = y;
        if (y > m_lastRow) m_lastRow = y;
        if (x < m_firstCol) m_firstCol = x;
        if (x > m_lastCol) m_lastCol = x;
    }

    // 56 bits of a line from position `start` on (bit k = position start + k);
    // start must lie within -kPadBits .. kSize + kPadBits - 64.
    static std::uint64_t Bits56(const std::uint8_t* line, int start) {
        const int bit = start + kPadBits;
        std::uint64_t word;
        std::memcpy(&word, line + (bit >> 3), sizeof word);
        return word >> (bit & 7);
    }
    const std::uint8_t* RowLine(int row) const { return m_bits.get() + row * kLineBytes; }
    const std::uint8_t* ColumnLine(int col) const {
        return m_bits.get() + (kSize + col) * kLineBytes;
    }
    bool Visited(int x, int y) const {
        const int bit = x + kPadBits;
        return (RowLine(y)[bit >> 3] >> (bit & 7)) & 1u;
    }

    // Blocks of 8 x 8 cells holding a visited cell: bit b of BlockRow(i) is
    // the block of rows 8i..8i+7 and columns 8b..8b+7; BlockColumn likewise
    // across. They let a scan skip eight empty lines at once.
    std::uint32_t BlockRow(int i) const { return m_blockRows[i]; }
    std::uint32_t BlockColumn(int i) const { return m_blockCols[i]; }
    // The same for one line: bit b of RowBlocks(y) is set when row y holds a
    // visited cell in columns 8b..8b+7; ColumnBlocks(x) likewise across. A
    // scan tests a line against its window with one word before reading it.
    std::uint32_t RowBlocks(int row) const { return m_rowBlocks[row]; }
    std::uint32_t ColumnBlocks(int col) const { return m_colBlocks[col]; }

    // On a map without visited cells the first indices are 256 and the last 0.
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }
    int FirstCol() const { return m_firstCol; }
    int LastCol() const { return m_lastCol; }

private:
    std::uint8_t* RowLine(int row) { return m_bits.get() + row * kLineBytes; }
    std::uint8_t* ColumnLine(int col) { return m_bits.get() + (kSize + col) * kLineBytes; }
    static void SetBit(std::uint8_t* line, int pos) {
        const int bit = pos + kPadBits;
        line[bit >> 3] = static_cast<std::uint8_t>(line[bit >> 3] | (1u << (bit & 7)));
    }

    static constexpr std::size_t kBytes = 2u * kSize * kLineBytes;
    std::unique_ptr<std::uint8_t[]> m_bits;
    std::array<std::uint32_t, kSize / 8> m_blockRows{};
    std::array<std::uint32_t, kSize / 8> m_blockCols{};
    std::array<std::uint32_t, kSize> m_rowBlocks{};
    std::array<std::uint32_t, kSize> m_colBlocks{};
    int m_firstRow = kSize, m_lastRow = 0, m_firstCol = kSize, m_lastCol = 0;
};

}  // namespace korvex::zones
