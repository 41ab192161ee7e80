#include "zones/visited_bits.h"

#include <algorithm>
#include <bit>

#include "zones/score_zone.h"

namespace korvex::zones {

// Lines are read as little-endian words: bit k of byte b is position 8b + k.
static_assert(std::endian::native == std::endian::little);

VisitedBits::VisitedBits() : m_bits(new std::uint8_t[kBytes]()) {}

VisitedBits::VisitedBits(const VisitedBits& other) : VisitedBits() { *this = other; }

VisitedBits& VisitedBits::operator=(const VisitedBits& other) {
    if (this != &other) {
        std::copy_n(other.m_bits.get(), kBytes, m_bits.get());
        m_firstRow = other.m_firstRow;
        m_lastRow = other.m_lastRow;
        m_firstCol = other.m_firstCol;
        m_lastCol = other.m_lastCol;
    }
    return *this;
}

void VisitedBits::Clear() {
    std::fill_n(m_bits.get(), kBytes, std::uint8_t{0});
    m_firstRow = m_firstCol = kSize;
    m_lastRow = m_lastCol = 0;
}

void VisitedBits::Build(const std::uint32_t* map) {
    Clear();
    for (int y = 0; y < kSize; ++y) {
        const std::uint32_t* cells = map + static_cast<std::ptrdiff_t>(y) * kSize;
        std::uint8_t* line = RowLine(y) + kPadBits / 8;
        for (int x0 = 0; x0 < kSize; x0 += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k) byte |= (IsVisitedCell(cells[x0 + k]) ? 1u : 0u) << k;
            line[x0 / 8] = static_cast<std::uint8_t>(byte);
            // Only the few visited cells go into the block lines one by one.
            for (unsigned rest = byte; rest != 0; rest &= rest - 1) {
                Mark(x0 + std::countr_zero(rest), y);
            }
        }
    }
}

}  // namespace korvex::zones
