#pragma once
// The visited cells of a 256 x 256 trace map as bits, for scoring zones with
// a few word operations per row instead of a test per cell: one line of bits
// per row (bit = column), and per block of eight columns one line of bits
// telling which rows hold a visited cell in that block, so a scan visits only
// the rows of its window that hold something. Also keeps the used rectangle,
// the span of rows and columns holding visited cells.
#include <cstdint>
#include <cstring>
#include <memory>

namespace korvex::zones {

class VisitedBits {
public:
    static constexpr int kSize = 256;
    static constexpr int kBlocks = kSize / 8;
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
        SetBit(RowsOfBlock(x >> 3), y);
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
    // Row `row`: bit = column.
    const std::uint8_t* RowLine(int row) const { return m_bits.get() + row * kLineBytes; }
    // Columns 8 * block .. 8 * block + 7: bit = row, set when that row holds
    // a visited cell in those columns.
    const std::uint8_t* RowsOfBlock(int block) const {
        return m_bits.get() + (kSize + block) * kLineBytes;
    }
    bool Visited(int x, int y) const {
        const int bit = x + kPadBits;
        return (RowLine(y)[bit >> 3] >> (bit & 7)) & 1u;
    }

    // On a map without visited cells the first indices are 256 and the last 0.
    int FirstRow() const { return m_firstRow; }
    int LastRow() const { return m_lastRow; }
    int FirstCol() const { return m_firstCol; }
    int LastCol() const { return m_lastCol; }

private:
    std::uint8_t* RowLine(int row) { return m_bits.get() + row * kLineBytes; }
    std::uint8_t* RowsOfBlock(int block) { return m_bits.get() + (kSize + block) * kLineBytes; }
    static void SetBit(std::uint8_t* line, int pos) {
        const int bit = pos + kPadBits;
        line[bit >> 3] = static_cast<std::uint8_t>(line[bit >> 3] | (1u << (bit & 7)));
    }

    static constexpr std::size_t kBytes = static_cast<std::size_t>(kSize + kBlocks) * kLineBytes;
    std::unique_ptr<std::uint8_t[]> m_bits;
    int m_firstRow = kSize, m_lastRow = 0, m_firstCol = kSize, m_lastCol = 0;
};

}  // namespace korvex::zones
