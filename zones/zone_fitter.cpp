#include "zones/zone_fitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex::zones {
namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kMinEffectiveScore = 0.01;
constexpr double kExclusionCells = 15.0;
constexpr double kCrowdedPairCells = 20.0;
constexpr int kMaxZonesPerSide = 4;

void SetAreas(GEAR_ZONE& z, double factor) {
    z.dCoreArea = factor * z.nRadius * z.nRadius;
    const int outer = z.nRadius + z.nRing;
    z.dRingArea = factor * outer * outer - z.dCoreArea;
}

double Distance(const GEAR_ZONE& a, const GEAR_ZONE& b) {
    const double dx = static_cast<double>(a.nX) - b.nX;
    const double dy = static_cast<double>(a.nY) - b.nY;
    return std::sqrt(dx * dx + dy * dy);
}

void SetBoundaries(std::vector<int>& rows, FitValues& fit, int first) {
    std::sort(rows.begin(), rows.end());
    fit[first] = (rows[0] + rows[1]) / 2;
    fit[first + 1] = (rows[1] + rows[2]) / 2;
    fit[first + 2] = (rows[2] + rows[3]) / 2;
}

// Where the seeding candidates go, from the used rectangle: fixed for a call.
struct CandidateSpan {
    explicit CandidateSpan(const UsedRect& used)
        : firstCol(used.firstCol),
          firstRow(used.firstRow),
          quarter(used.Width() / 4),
          eighth(used.Width() / 8),
          outerShift((3 * used.Width()) / 4),
          height(used.Height()) {}
    int firstCol, firstRow, quarter, eighth, outerShift, height;
};

// A seeding candidate's size and place from four draws; the order of the
// draws is part of the search's reproducibility. Draw is a DrawFn or the
// generator itself, which the compiler then inlines.
struct Drawn {
    int radius, ring, x, y;
};
template <class Draw>
Drawn DrawnCandidate(const CandidateSpan& span, Draw& draw) {
    Drawn d;
    d.radius = ScaleDraw(draw(), 9) + 3;
    d.ring = ScaleDraw(draw(), 20) + 5;
    int a = ScaleDraw(draw(), span.quarter);
    const int b = ScaleDraw(draw(), span.height);
    if (a > span.eighth) a += span.outerShift;
    d.x = span.firstCol + a;
    d.y = span.firstRow + b;
    return d;
}

// The drawn candidate as a zone to score, with its areas (the 2-pi factor).
GEAR_ZONE CandidateZone(const Drawn& d) {
    GEAR_ZONE c;
    c.nX = d.x;
    c.nY = d.y;
    c.nRadius = d.radius;
    c.nRing = d.ring;
    SetAreas(c, kTwoPi);
    return c;
}

// The first slot that is empty or invalidated, or -1.
int FreeSlot(const ZoneSet& zones) {
    for (int i = 0; i < static_cast<int>(zones.size()); ++i) {
        if (zones[i].nRadius == 0 || zones[i].dScore == 0.0) return i;
    }
    return -1;
}

// The two closest zones (the first pair found at the smallest distance).
struct ClosestPair {
    int i = 0, j = 1;
    double distance = 0.0;
};
ClosestPair FindClosestPair(const ZoneSet& zones) {
    ClosestPair p{0, 1, Distance(zones[0], zones[1])};
    for (int i = 0; i < static_cast<int>(zones.size()); ++i) {
        for (int j = i + 1; j < static_cast<int>(zones.size()); ++j) {
            const double d = Distance(zones[i], zones[j]);
            if (d < p.distance) p = {i, j, d};
        }
    }
    return p;
}

// The refinement pass of RefineZones, whichever way the draws come.
template <class Draw>
void RefineWith(ZoneSet& zones, const VisitedBits& visited, std::uint32_t t0, Draw& draw) {
    for (GEAR_ZONE& zone : zones) {
        // Unsigned difference: correct across the clock's wrap.
        if (static_cast<std::uint32_t>(t0 - zone.dwStamp) <= kRefineIntervalMs) continue;

        // The map has grown since the zone was last scored.
        ScoreZone(zone, visited);
        zone.dwStamp = t0;

        GEAR_ZONE candidate = zone;
        const int choice = draw();
        if ((choice & 7) <= 2) {
            candidate.nX += ScaleDraw(draw(), 16) - 8;
            candidate.nY += ScaleDraw(draw(), 16) - 8;
        } else {
            candidate.nRadius += ScaleDraw(draw(), 8) - 4;
            candidate.nRing += ScaleDraw(draw(), 8) - 4;
            candidate.nRadius = std::clamp(candidate.nRadius, 3, 12);
            candidate.nRing = std::clamp(candidate.nRing, 5, 25);
        }
        SetAreas(candidate, kPi);
        ScoreZone(candidate, visited);
        if (candidate.dScore > zone.dScore) zone = candidate;
    }
}

// ExclusionHalf[dx]: the largest dy with dx^2 + dy^2 < 15^2, the exclusion
// rule in integers (see Seeder::Excluded).
constexpr auto kExclusionHalf = [] {
    std::array<int, 15> t{};
    for (int dx = 0; dx < 15; ++dx) {
        int h = 0;
        while (dx * dx + (h + 1) * (h + 1) < 225) ++h;
        t[dx] = h;
    }
    return t;
}();

// ScaleDraw(draw, n) over all draws gives every value from 0 to n.
constexpr int ScaledLow(int n) { return std::min(0, n); }
constexpr int ScaledHigh(int n) { return std::max(0, n); }

// Whether rows lo..hi of column x all lie within the exclusion of one of
// the `count` centres: the spans the discs cut from the column, in order.
bool ColumnCovered(const std::int16_t* xs, const std::int16_t* ys, int count, int x, int lo,
                   int hi) {
    std::array<std::pair<int, int>, 8> spans{};
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int dx = std::abs(xs[i] - x);
        if (dx >= 15) continue;
        const int h = kExclusionHalf[dx];
        // Kept in order as they come (at most eight): GCC 12 takes std::sort
        // over part of the array for a read past its end.
        const std::pair<int, int> span{ys[i] - h, ys[i] + h};
        int j = n++;
        for (; j > 0 && span < spans[j - 1]; --j) spans[j] = spans[j - 1];
        spans[j] = span;
    }
    int next = lo;  // the first row not yet covered
    for (int i = 0; i < n && next <= hi; ++i) {
        if (spans[i].first > next) return false;
        next = std::max(next, spans[i].second + 1);
    }
    return next > hi;
}

// The centres of the valid zones, first, and how many lie on each side.
// Centres are kept clamped within +-kFar (a clamped one stays far from any
// candidate, which lies within a few hundred cells of the map), so every
// difference to a candidate fits 16 bits; the entries past `count` lie far
// away.
struct ValidCentres {
    static constexpr int kFar = 1 << 14;

    ValidCentres(const ZoneSet& zones, int centreCol) {
        std::fill(std::begin(x), std::end(x), std::int16_t{kFar});
        std::fill(std::begin(y), std::end(y), std::int16_t{kFar});
        for (const GEAR_ZONE& zone : zones) {
            if (!(zone.dScore > 0.0)) continue;
            x[count] = static_cast<std::int16_t>(std::clamp(zone.nX, -kFar, kFar));
            y[count] = static_cast<std::int16_t>(std::clamp(zone.nY, -kFar, kFar));
            ++count;
            if (zone.nX < centreCol) {
                ++even;
            } else {
                ++odd;
            }
        }
    }

    // More zones on a side than it has gears: the next candidate restarts.
    bool Restart() const { return even > kMaxZonesPerSide || odd > kMaxZonesPerSide; }

    // Whether every place DrawnCandidate can give lies within the exclusion
    // of a centre: column by column over the used rectangle's two bands.
    bool Cover(const UsedRect& used) const {
        if (count == 0) return false;
        const CandidateSpan span(used);
        const int lo = span.firstRow + ScaledLow(span.height);
        const int hi = span.firstRow + ScaledHigh(span.height);
        for (int a = ScaledLow(span.quarter); a <= ScaledHigh(span.quarter); ++a) {
            const int col = span.firstCol + (a > span.eighth ? a + span.outerShift : a);
            if (!ColumnCovered(x, y, count, col, lo, hi)) return false;
        }
        return true;
    }

    std::int16_t x[8], y[8];
    int count = 0, even = 0, odd = 0;
};

// The seeding loop of one call: DrawCandidate and PlaceCandidate, with the
// same results and far less work per candidate. What PlaceCandidate derives
// from the zones alone (the valid ones, the side counts, the free slot, the
// closest pair) is kept between candidates and derived again only when a
// candidate changed the zones. A candidate within the exclusion distance of
// a valid zone is discarded whatever it scores, so it is not scored at all.
class Seeder {
public:
    Seeder(ZoneSet& zones, const VisitedBits& visited, const UsedRect& used, std::uint32_t t0)
        : m_zones(zones),
          m_visited(visited),
          m_t0(t0),
          m_used(used),
          m_span(used),
          m_centreCol(used.CentreCol()) {
        Derive();
    }

    // Every candidate left would only take its draws (SeedingSettled).
    bool Settled() const { return m_settled; }

    template <class Draw>
    void Offer(Draw& draw) {
        const Drawn drawn = DrawnCandidate(m_span, draw);
        // Tested against the zones before a restart, as PlaceCandidate does.
        const bool excluded = Excluded(drawn.x, drawn.y);
        if (m_restart) {
            // More zones on a side than it has gears: start over.
            for (GEAR_ZONE& zone : m_zones) zone.dScore = 0.0;
            Derive();
        }
        // An excluded candidate would score 0 and be discarded: most of them
        // once the zones have settled, so they are not even made zones.
        if (excluded) return;
        GEAR_ZONE c = CandidateZone(drawn);
        ScoreCandidate(c, m_visited);
        const double effective = c.dScore;
        if (effective < kMinEffectiveScore) return;

        int slot = m_freeSlot;
        if (slot < 0) {
            if (m_crowded) {
                slot = m_closeI;
            } else {
                if (m_zones[m_weaker].dScore > effective) return;
                slot = m_weaker;
            }
        }
        m_zones[slot] = c;
        m_zones[slot].dScore = effective;
        m_zones[slot].dwStamp = m_t0;
        Derive();
    }

private:
    // Distance(zone, c) < 15 without the square root, in integers: a valid
    // zone's centre is kept clamped to +-2^14 (a clamped one stays far from
    // any candidate, which lies near the map), so the squares cannot
    // overflow, and sqrt(d2) < 15 holds exactly when d2 < 225. Empty
    // entries lie far away; all eight are tested without a branch.
    bool Excluded(int x, int y) const {
        const auto cx = static_cast<std::int16_t>(x), cy = static_cast<std::int16_t>(y);
#if defined(__SSE2__)
        // All eight at once: 16-bit differences, dx^2 + dy^2 as 32-bit sums.
        const __m128i dx = _mm_sub_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_validX)), _mm_set1_epi16(cx));
        const __m128i dy = _mm_sub_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_validY)), _mm_set1_epi16(cy));
        const __m128i first = _mm_unpacklo_epi16(dx, dy), second = _mm_unpackhi_epi16(dx, dy);
        const __m128i limit = _mm_set1_epi32(kExclusionSquared);
        const __m128i near = _mm_or_si128(_mm_cmplt_epi32(_mm_madd_epi16(first, first), limit),
                                          _mm_cmplt_epi32(_mm_madd_epi16(second, second), limit));
        return _mm_movemask_epi8(near) != 0;
#else
        bool near = false;
        for (int i = 0; i < 8; ++i) {
            const int dx = m_validX[i] - cx, dy = m_validY[i] - cy;
            near |= dx * dx + dy * dy < kExclusionSquared;
        }
        return near;
#endif
    }

    void Derive() {
        const ValidCentres valid(m_zones, m_centreCol);
        std::copy(std::begin(valid.x), std::end(valid.x), std::begin(m_validX));
        std::copy(std::begin(valid.y), std::end(valid.y), std::begin(m_validY));
        m_restart = valid.Restart();
        m_settled = !m_restart && valid.Cover(m_used);

        m_freeSlot = FreeSlot(m_zones);
        if (m_freeSlot >= 0 || m_restart) return;
        const ClosestPair pair = FindClosestPair(m_zones);
        m_crowded = pair.distance < kCrowdedPairCells;
        m_closeI = pair.i;
        m_weaker = m_zones[pair.j].dScore < m_zones[pair.i].dScore ? pair.j : pair.i;
    }

    ZoneSet& m_zones;
    const VisitedBits& m_visited;
    const std::uint32_t m_t0;
    const UsedRect m_used;
    const CandidateSpan m_span;
    const int m_centreCol;
    static constexpr int kExclusionSquared = 225;  // kExclusionCells squared
    std::int16_t m_validX[8] = {}, m_validY[8] = {};
    bool m_restart = false;
    bool m_settled = false;
    int m_freeSlot = -1;
    bool m_crowded = false;
    int m_closeI = 0, m_weaker = 0;
};

}  // namespace

UsedRect FindUsedRect(const std::uint32_t* map) {
    // One branch-free pass: OR every row into a column mask (which columns
    // hold a visited cell) and note which rows hold one. Runs every call.
    std::array<std::uint32_t, kZoneMapSize> columns{};
    UsedRect r;
    for (int row = 0; row < kZoneMapSize; ++row) {
        const std::uint32_t* cells = map + static_cast<std::ptrdiff_t>(row) * kZoneMapSize;
        std::uint32_t any = 0;
        for (int col = 0; col < kZoneMapSize; ++col) {
            const std::uint32_t visited = cells[col] & 0xFF00u;
            columns[col] |= visited;
            any |= visited;
        }
        if (any != 0) {
            r.firstRow = std::min(r.firstRow, row);
            r.lastRow = row;
        }
    }
    for (int col = 0; col < kZoneMapSize; ++col) {
        if (columns[col] == 0) continue;
        r.firstCol = std::min(r.firstCol, col);
        r.lastCol = col;
    }
    return r;
}

UsedRect UsedRectOf(const VisitedBits& visited) {
    UsedRect r;
    r.firstRow = visited.FirstRow();
    r.lastRow = visited.LastRow();
    r.firstCol = visited.FirstCol();
    r.lastCol = visited.LastCol();
    return r;
}

void RefineZones(ZoneSet& zones, const VisitedBits& visited, std::uint32_t t0, const DrawFn& draw) {
    RefineWith(zones, visited, t0, draw);
}

void BandCheck(ZoneSet& zones, const UsedRect& used) {
    // The sum, not the difference, of the two columns: the bands this leaves
    // are the ones the gear rows were found in during calibration.
    const int q = (used.firstCol + used.lastCol) / 4;
    for (GEAR_ZONE& zone : zones) {
        const bool outside = zone.nX < used.firstCol || zone.nX > used.lastCol;
        const bool middle = zone.nX > used.firstCol + q && zone.nX < used.lastCol - q;
        if (outside || middle) zone.dScore = 0.0;
    }
}

GEAR_ZONE DrawCandidate(const VisitedBits& visited, const UsedRect& used, const DrawFn& draw) {
    GEAR_ZONE c = CandidateZone(DrawnCandidate(CandidateSpan(used), draw));
    ScoreCandidate(c, visited);
    return c;
}

int PlaceCandidate(ZoneSet& zones, const GEAR_ZONE& candidate, const UsedRect& used,
                   std::uint32_t t0) {
    double effective = candidate.dScore;
    // Most candidates score below the threshold and are discarded whatever
    // their distances: those need no square roots (the side counts below
    // still decide a restart).
    const bool discarded = effective < kMinEffectiveScore;
    int even = 0, odd = 0;
    for (const GEAR_ZONE& zone : zones) {
        if (!(zone.dScore > 0.0)) continue;
        if (!discarded && Distance(zone, candidate) < kExclusionCells) effective = 0.0;
        if (zone.nX < used.CentreCol()) {
            ++even;
        } else {
            ++odd;
        }
    }
    // More zones on a side than it has gears: the fit went wrong, start over.
    if (even > kMaxZonesPerSide || odd > kMaxZonesPerSide) {
        for (GEAR_ZONE& zone : zones) zone.dScore = 0.0;
    }
    if (effective < kMinEffectiveScore) return -1;

    int slot = FreeSlot(zones);
    if (slot < 0) {
        const ClosestPair pair = FindClosestPair(zones);
        if (pair.distance < kCrowdedPairCells) {
            // Two zones on one gear: one of them is free to move.
            slot = pair.i;
        } else {
            const int weaker = zones[pair.j].dScore < zones[pair.i].dScore ? pair.j : pair.i;
            if (zones[weaker].dScore > effective) return -1;
            slot = weaker;
        }
    }
    zones[slot] = candidate;
    zones[slot].dScore = effective;
    zones[slot].dwStamp = t0;
    return slot;
}

bool SeedingSettled(const ZoneSet& zones, const UsedRect& used) {
    const ValidCentres valid(zones, used.CentreCol());
    return !valid.Restart() && valid.Cover(used);
}

void DeriveFit(const ZoneSet& zones, const UsedRect& used, FitValues& fit) {
    fit[0] = 0;
    fit[1] = 255;
    std::vector<int> evenRows, oddRows;
    for (const GEAR_ZONE& zone : zones) {
        if (!(zone.dScore > 0.0)) continue;
        if (zone.nX < used.CentreCol()) {
            fit[0] = std::max(fit[0], zone.nX + zone.nRadius + zone.nRing);
            evenRows.push_back(zone.nY);
        } else {
            fit[1] = std::min(fit[1], zone.nX - zone.nRadius - zone.nRing);
            oddRows.push_back(zone.nY);
        }
    }
    // A side's boundaries are only trusted once all four of its gears are found.
    if (evenRows.size() == 4) SetBoundaries(evenRows, fit, 2);
    if (oddRows.size() == 4) SetBoundaries(oddRows, fit, 5);
}

namespace {

constexpr std::uint64_t kDrawsPerCandidate = 4;  // DrawnCandidate's

// Takes n draws and throws them away: the generator jumps, a DrawFn is called.
void SkipDraws(Lcg15& draws, std::uint64_t n) { draws.Discard(n); }
void SkipDraws(const DrawFn& draw, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) draw();
}

// One call of the fitting, whichever way the draws come.
template <class Draw>
void FitWith(ZoneSet& zones, FitValues& fit, const VisitedBits& visited, Draw& draw,
             const ClockFn& now, int candidates) {
    const std::uint32_t t0 = now();

    // One refinement pass. A second pass within the same call would find no
    // zone due (the due test compares with t0), so there is nothing to wait for.
    RefineWith(zones, visited, t0, draw);

    const UsedRect used = UsedRectOf(visited);
    BandCheck(zones, used);

    Seeder seeder(zones, visited, used, t0);
    if (candidates > 0) {
        for (int n = 0; n < candidates; ++n) {
            if (seeder.Settled()) {
                SkipDraws(draw, kDrawsPerCandidate * static_cast<std::uint64_t>(candidates - n));
                break;
            }
            seeder.Offer(draw);
        }
    } else {
        for (int n = 1; n <= kMaxSeedingCandidates; ++n) {
            if (seeder.Settled()) {
                SkipDraws(draw, kDrawsPerCandidate *
                                    static_cast<std::uint64_t>(kMaxSeedingCandidates - n + 1));
                break;
            }
            seeder.Offer(draw);
            if (n % kSeedingClockStride == 0 && !(now() < t0 + kSeedingBudgetMs)) break;
        }
    }

    DeriveFit(zones, used, fit);
}

}  // namespace

void FitGearZones(ZoneSet& zones, FitValues& fit, const std::uint32_t* map,
                  const FitDriver& driver) {
    FitGearZones(zones, fit, VisitedBits(map), driver);
}

void FitGearZones(ZoneSet& zones, FitValues& fit, const VisitedBits& visited,
                  const FitDriver& driver) {
    FitWith(zones, fit, visited, driver.draw, driver.now, driver.candidates);
}

void FitGearZones(ZoneSet& zones, FitValues& fit, const VisitedBits& visited, Lcg15& draws,
                  const ClockFn& now, int candidates) {
    // A local copy, whose address the scorer's calls cannot see, can stay in
    // a register through the seeding loop.
    Lcg15 local = draws;
    FitWith(zones, fit, visited, local, now, candidates);
    draws = local;
}

}  // namespace korvex::zones
