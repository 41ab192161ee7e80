#include "zones/score_zone.h"

#include <algorithm>
#include <array>
#include <bit>

namespace korvex {
namespace {

// Radii the word-wise scan covers: cores up to 12 with their capped rings.
constexpr int kMaxCore = 12;
constexpr int kMaxOuter = 36;
// A line is read as two words: `lo` holds offsets -36..-1 from the centre in
// its bits 0..35, `hi` offsets 0..35 in bits 0..35.
constexpr int kLoBits = 36;

// For integers, d = sqrt(dx^2 + dy^2) <= r (d in double) holds exactly when
// dx^2 + dy^2 <= r^2: the square root is correctly rounded, r^2 has the root
// r, and the root of r^2 + 1 lies more than 1 / (2r + 1) above r, far above
// the rounding step at these sizes. So a disc's rows are integer spans.
// Half[r][a]: the largest dx with dx^2 + a^2 <= r^2, or -1 when a > r.
constexpr auto kHalf = [] {
    std::array<std::array<std::int8_t, kMaxOuter + 1>, kMaxOuter + 1> t{};
    for (int r = 0; r <= kMaxOuter; ++r) {
        for (int a = 0; a <= kMaxOuter; ++a) {
            int h = -1;
            while (h + 1 <= r && (h + 1) * (h + 1) + a * a <= r * r) ++h;
            t[r][a] = static_cast<std::int8_t>(h);
        }
    }
    return t;
}();

// Masks of offsets -w..-1 in `lo` and 0..w in `hi`, indexed by w + 1 so that
// w = -1 (an empty span) gives 0.
constexpr auto kLoMask = [] {
    std::array<std::uint64_t, kMaxOuter + 2> t{};
    for (int w = 1; w <= kMaxOuter; ++w) t[w + 1] = ((1ull << w) - 1) << (kLoBits - w);
    return t;
}();
constexpr auto kHiMask = [] {
    std::array<std::uint64_t, kMaxOuter + 2> t{};
    for (int w = 0; w <= kMaxOuter; ++w) t[w + 1] = (2ull << w) - 1;
    return t;
}();

// One line of the window at offset `off` from the centre, across the line
// at `centre`: the spans of the core and of the whole disc, the position at
// centre + outer left out as the scan leaves it out.
struct LineSpans {
    std::uint64_t coreLo, coreHi, ringLo, ringHi;
};

inline LineSpans Spans(int radius, int outer, int off) {
    const int a = off < 0 ? -off : off;
    const int h = kHalf[radius][a];
    const int big = kHalf[outer][a];
    const int hRight = std::min(h, outer - 1);
    const int bigRight = std::min(big, outer - 1);
    const std::uint64_t coreLo = kLoMask[h + 1], coreHi = kHiMask[hRight + 1];
    return {coreLo, coreHi, kLoMask[big + 1] & ~coreLo, kHiMask[bigRight + 1] & ~coreHi};
}

// Bits set in a word. The portable x86-64 build has no population-count
// instruction, so the scorer is compiled twice and the loader picks the
// clone the processor can run: same results, a few times faster per line.
// The choice needs the loader's ifunc, which Windows executables lack.
inline int Count(std::uint64_t v) { return __builtin_popcountll(v); }

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define KORVEX_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define KORVEX_POPCOUNT_CLONES
#endif

struct LineWords {
    std::uint64_t lo, hi;
};

inline LineWords Words(const std::uint8_t* line, int centre) {
    return {zones::VisitedBits::Bits56(line, centre - kLoBits),
            zones::VisitedBits::Bits56(line, centre)};
}

// Bits 0..n-1 of a word, n in 0..64.
inline std::uint64_t LowBits(int n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

// Calls f(line) for every line whose bit is set in `lines`, where bit k is
// line base + k, in ascending order.
template <class F>
[[gnu::always_inline]] inline void ForEachLine(std::uint64_t lines, int base, F f) {
    for (; lines != 0; lines &= lines - 1) f(base + std::countr_zero(lines));
}

// The general scan on the bits, for zones the word-wise scan does not cover
// (cores above 12, negative sizes): the same rules cell by cell.
void ScoreCellByCell(GEAR_ZONE& zone, const zones::VisitedBits& visited, int& core, int& box) {
    const long long radius2 = static_cast<long long>(zone.nRadius) * zone.nRadius;
    const int outer = zone.nRadius + zone.nRing;
    const long long outer2 = static_cast<long long>(outer) * outer;
    int minRow = zone.nY, maxRow = zone.nY, minCol = zone.nX, maxCol = zone.nX;
    core = 0;
    for (int row = std::max(0, zone.nY - outer); row < std::min(kZoneMapSize, zone.nY + outer);
         ++row) {
        const long long dy = row - zone.nY;
        for (int col = std::max(0, zone.nX - outer); col < std::min(kZoneMapSize, zone.nX + outer);
             ++col) {
            if (!visited.Visited(col, row)) continue;
            const long long dx = col - zone.nX;
            const long long d2 = dx * dx + dy * dy;
            // Negative radii: sqrt(d2) <= r never holds, like the rule.
            if (zone.nRadius >= 0 && d2 <= radius2) {
                ++core;
            } else if (outer >= 0 && d2 <= outer2) {
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
                minCol = std::min(minCol, col);
                maxCol = std::max(maxCol, col);
            }
        }
    }
    box = (maxRow - minRow) * (maxCol - minCol);
}

// The word-wise scoring; with `boxWhenCoreEmpty` false an empty core leaves
// the ring's box a point.
KORVEX_POPCOUNT_CLONES void Score(GEAR_ZONE& zone, const zones::VisitedBits& visited,
                                  bool boxWhenCoreEmpty) {
    zone.dDensity = 0.0;
    zone.dSpread = 0.0;

    // A wide ring around a large core would swallow the neighbouring gates.
    const int cap = zone.nRadius < 6 ? 5 * zone.nRadius : 2 * zone.nRadius;
    if (zone.nRing > cap) zone.nRing = cap;

    const int radius = zone.nRadius;
    const int outer = radius + zone.nRing;
    const int x = zone.nX, y = zone.nY;
    int core = 0;
    int box = 0;
    if (radius < 0 || radius > kMaxCore || zone.nRing < 0) {
        ScoreCellByCell(zone, visited, core, box);
    } else {
        // The window: rows and columns centre - outer .. centre + outer - 1,
        // clipped to the map.
        const int rowBegin = std::max(0, y - outer), rowEnd = std::min(kZoneMapSize, y + outer);
        const int colBegin = std::max(0, x - outer), colEnd = std::min(kZoneMapSize, x + outer);
        if (rowBegin < rowEnd && colBegin < colEnd) {
            // The core's rows holding a visited cell in the core's column
            // blocks: bit k is row coreFirst + k (at most 25 rows). The
            // centre lies within 36 cells of the map, so the words read stay
            // inside the lines' padding.
            const int coreFirst = std::max(y - radius, rowBegin);
            const int coreLast = std::min(y + radius, rowEnd - 1);
            const int coreColFirst = std::max(x - radius, colBegin);
            const int coreColLast = std::min(x + radius, colEnd - 1);
            if (coreFirst <= coreLast && coreColFirst <= coreColLast) {
                std::uint64_t coreRows = 0;
                for (int b = coreColFirst >> 3; b <= coreColLast >> 3; ++b) {
                    coreRows |= zones::VisitedBits::Bits56(visited.RowsOfBlock(b), coreFirst);
                }
                ForEachLine(coreRows & LowBits(coreLast - coreFirst + 1), coreFirst, [&](int row) {
                    const LineSpans s = Spans(radius, outer, row - y);
                    const LineWords w = Words(visited.RowLine(row), x);
                    core += Count(w.lo & s.coreLo) + Count(w.hi & s.coreHi);
                });
            }

            // The ring's bounding box in one pass over those rows: the first
            // and last row holding a ring cell, and the lowest and highest
            // ring column over them. No ring cell at all leaves the box a
            // point.
            int minRow = y, maxRow = y, minCol = x, maxCol = x;
            if (core != 0 || boxWhenCoreEmpty) {
                // The rows of the window holding a visited cell in its
                // columns' blocks: bit k of `lo` is row rowBegin + k, of `hi`
                // row rowBegin + 56 + k (a window has at most 72 rows).
                const int rows = rowEnd - rowBegin;
                std::uint64_t lo = 0, hi = 0;
                for (int b = colBegin >> 3; b <= (colEnd - 1) >> 3; ++b) {
                    const std::uint8_t* line = visited.RowsOfBlock(b);
                    lo |= zones::VisitedBits::Bits56(line, rowBegin);
                    hi |= zones::VisitedBits::Bits56(line, rowBegin + 56);
                }
                lo &= LowBits(std::min(rows, 56));
                hi &= LowBits(std::max(rows - 56, 0));
                // The lowest and highest ring column over all rows are the
                // lowest and highest bit of the rows' ring bits ORed together.
                int top = kZoneMapSize, bottom = -1;
                std::uint64_t leftBits = 0, rightBits = 0;
                const auto ringRow = [&](int row) {
                    const LineSpans s = Spans(radius, outer, row - y);
                    const LineWords w = Words(visited.RowLine(row), x);
                    const std::uint64_t left = w.lo & s.ringLo, right = w.hi & s.ringHi;
                    const bool ring = (left | right) != 0;
                    top = std::min(top, ring ? row : kZoneMapSize);
                    bottom = ring ? row : bottom;
                    leftBits |= left;
                    rightBits |= right;
                };
                ForEachLine(lo, rowBegin, ringRow);
                ForEachLine(hi, rowBegin + 56, ringRow);
                if (bottom >= 0) {
                    // Bit k of the left bits is column x - 36 + k, of the
                    // right bits column x + k.
                    const int first = leftBits != 0 ? x - kLoBits + std::countr_zero(leftBits)
                                                    : x + std::countr_zero(rightBits);
                    const int last = rightBits != 0 ? x + 63 - std::countl_zero(rightBits)
                                                    : x - kLoBits + 63 - std::countl_zero(leftBits);
                    minRow = std::min(minRow, top);
                    maxRow = std::max(maxRow, bottom);
                    minCol = std::min(minCol, first);
                    maxCol = std::max(maxCol, last);
                }
            }
            box = (maxRow - minRow) * (maxCol - minCol);
        }
    }

    const double coreDivisor = 1.0 + 0.01 * zone.dCoreArea;
    const double ringDivisor = zone.dRingArea + 1.0;
    if (core == 0 && box == 0 && coreDivisor > 0.0 && ringDivisor > 0.0) {
        // What the divisions below give, +0 each, without their latency:
        // most seeding candidates end here.
        zone.dDensity = zone.dSpread = zone.dScore = 0.0;
        return;
    }
    zone.dDensity = core / coreDivisor;
    zone.dSpread = box / ringDivisor;
    zone.dScore = zone.dDensity / (64.0 * zone.dSpread + 1.0);
}

}  // namespace

void ScoreZone(GEAR_ZONE& zone, const zones::VisitedBits& visited) { Score(zone, visited, true); }

void ScoreCandidate(GEAR_ZONE& zone, const zones::VisitedBits& visited) {
    const bool areasNonNegative = zone.dCoreArea >= 0.0 && zone.dRingArea >= 0.0;
    Score(zone, visited, !areasNonNegative);
}

void ScoreZone(GEAR_ZONE& zone, const std::uint32_t* map) {
    ScoreZone(zone, zones::VisitedBits(map));
}

}  // namespace korvex
