// The word-wise scorer and the search built on it against the rules as they
// read (the cell-by-cell reference): every field equal, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "zones/lcg15.h"
#include "zones/score_zone.h"
#include "zones/zone_fit_reference.h"
#include "zones/zone_fitter.h"
#include "zones_map_helpers.h"

namespace korvex {
namespace {

using testing::ZoneMap;

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every field, doubles by their bits.
::testing::AssertionResult SameZone(const GEAR_ZONE& a, const GEAR_ZONE& b) {
    if (a.nX == b.nX && a.nY == b.nY && a.nRadius == b.nRadius && a.nRing == b.nRing &&
        Bits(a.dCoreArea) == Bits(b.dCoreArea) && Bits(a.dDensity) == Bits(b.dDensity) &&
        Bits(a.dRingArea) == Bits(b.dRingArea) && Bits(a.dSpread) == Bits(b.dSpread) &&
        a.dwStamp == b.dwStamp && Bits(a.dScore) == Bits(b.dScore)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "zone at " << a.nX << "," << a.nY << " r " << a.nRadius << " ring " << a.nRing
           << " / " << b.nRing << ": density " << a.dDensity << " / " << b.dDensity << ", spread "
           << a.dSpread << " / " << b.dSpread << ", score " << a.dScore << " / " << b.dScore;
}

void ExpectSameScore(GEAR_ZONE zone, const ZoneMap& map, const zones::VisitedBits& bits) {
    GEAR_ZONE fast = zone, direct = zone;
    ScoreZone(fast, bits);
    ScoreZoneDirect(direct, map.Data());
    EXPECT_TRUE(SameZone(fast, direct));
}

// ---- maps -----------------------------------------------------------------------

struct MapKind {
    const char* name;
    ZoneMap (*make)(std::mt19937& rng);
};

ZoneMap Scatter(std::mt19937& rng, double density) {
    ZoneMap m;
    std::bernoulli_distribution visit(density);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (visit(rng)) m.Visit(x, y);
    return m;
}

ZoneMap EdgeCells(std::mt19937& rng) {
    // Cells on and next to the four edges, and further-point marks that must
    // not count.
    ZoneMap m;
    std::uniform_int_distribution<int> any(0, 255), edge(0, 3);
    for (int i = 0; i < 600; ++i) {
        const int along = any(rng), at = std::array{0, 1, 254, 255}[edge(rng)];
        if (i % 2 == 0) {
            m.Visit(along, at);
        } else {
            m.Visit(at, along);
        }
        m.Visit(any(rng), any(rng), TraceMap::kPointMark);
    }
    return m;
}

ZoneMap Full(std::mt19937&) {
    ZoneMap m;
    for (int y = 0; y < 256; ++y) m.Row(y, 0, 255);
    return m;
}

const MapKind kMaps[] = {
    {"empty", [](std::mt19937&) { return ZoneMap(); }},
    {"sparse", [](std::mt19937& rng) { return Scatter(rng, 0.01); }},
    {"dense", [](std::mt19937& rng) { return Scatter(rng, 0.5); }},
    {"edges", EdgeCells},
    {"full", Full},
    {"h_gate", [](std::mt19937&) { return testing::SyntheticHMap(); }},
};

void PrintTo(const MapKind& kind, std::ostream* os) { *os << kind.name; }

// Zones of every radius 0..12 and ring 0..30 (the cap applies), centres on
// the map and up to 40 cells beyond it, a few sizes the word-wise scan does
// not cover, areas of either factor or arbitrary.
GEAR_ZONE RandomZone(std::mt19937& rng) {
    std::uniform_int_distribution<int> centre(-40, 295), radius(0, 12), ring(0, 30), odd(0, 19);
    std::uniform_real_distribution<double> area(0.0, 5000.0);
    GEAR_ZONE z;
    z.nX = centre(rng);
    z.nY = centre(rng);
    z.nRadius = radius(rng);
    z.nRing = ring(rng);
    switch (odd(rng)) {
        case 0:
            z.nRadius = 13 + radius(rng);
            break;
        case 1:
            z.nRadius = -radius(rng);
            break;
        case 2:
            z.nRing = -ring(rng);
            break;
        default:
            break;
    }
    const double factor = odd(rng) < 10 ? kPi : kTwoPi;
    z.dCoreArea = factor * z.nRadius * z.nRadius;
    z.dRingArea = factor * (z.nRadius + z.nRing) * (z.nRadius + z.nRing) - z.dCoreArea;
    if (odd(rng) == 0) {
        z.dCoreArea = area(rng);
        z.dRingArea = area(rng);
    }
    z.dwStamp = static_cast<std::uint32_t>(rng());
    return z;
}

class ScoreZoneAgainstReference : public ::testing::TestWithParam<MapKind> {};

TEST_P(ScoreZoneAgainstReference, EveryFieldEqualOnRandomZones) {
    std::mt19937 rng(1234);
    const ZoneMap map = GetParam().make(rng);
    const zones::VisitedBits bits(map.Data());
    for (int i = 0; i < 3000; ++i) ExpectSameScore(RandomZone(rng), map, bits);
}

// A seeding candidate may skip its ring when the core is empty: it then
// scores 0 like the full scoring and is discarded; otherwise it is scored
// in full.
TEST_P(ScoreZoneAgainstReference, CandidatesScoreLikeZones) {
    std::mt19937 rng(77);
    const ZoneMap map = GetParam().make(rng);
    const zones::VisitedBits bits(map.Data());
    for (int i = 0; i < 3000; ++i) {
        const GEAR_ZONE zone = RandomZone(rng);
        GEAR_ZONE candidate = zone, full = zone;
        ScoreCandidate(candidate, bits);
        ScoreZone(full, bits);
        if (full.dDensity > 0.0 || zone.dCoreArea < 0.0 || zone.dRingArea < 0.0) {
            EXPECT_TRUE(SameZone(candidate, full));
        } else {
            EXPECT_EQ(candidate.dScore, 0.0);
            EXPECT_EQ(full.dScore, 0.0);
            EXPECT_EQ(candidate.nRing, full.nRing);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ScoreZoneAgainstReference, ::testing::ValuesIn(kMaps),
                         [](const auto& row) { return std::string(row.param.name); });

// One visited cell at a time on and next to the core's and the ring's edge,
// for every core radius and ring width: the square-root rule and the integer
// spans must draw the same line, including the cells at centre + outer that
// the window leaves out.
TEST(ScoreZoneAgainstReference, EveryBoundaryCellAlone) {
    constexpr int cx = 128, cy = 128;
    ZoneMap map;
    for (int r = 0; r <= 12; ++r) {
        for (int ring = 0; ring <= 26; ++ring) {
            const int outer = r + std::min(ring, r < 6 ? 5 * r : 2 * r);
            const int shells[] = {r * r - 1,         r * r,         r * r + 1,
                                  outer * outer - 1, outer * outer, outer * outer + 1};
            for (int dy = -outer - 1; dy <= outer + 1; ++dy) {
                for (int dx = -outer - 1; dx <= outer + 1; ++dx) {
                    const int d2 = dx * dx + dy * dy;
                    if (std::find(std::begin(shells), std::end(shells), d2) == std::end(shells)) {
                        continue;
                    }
                    map.Visit(cx + dx, cy + dy);
                    zones::VisitedBits bits;
                    bits.Mark(cx + dx, cy + dy);
                    GEAR_ZONE z;
                    z.nX = cx;
                    z.nY = cy;
                    z.nRadius = r;
                    z.nRing = ring;
                    z.dCoreArea = 100.0;
                    z.dRingArea = 47.0;
                    SCOPED_TRACE(::testing::Message()
                                 << "r " << r << " ring " << ring << " cell " << dx << "," << dy);
                    ExpectSameScore(z, map, bits);
                    map.Unvisit(cx + dx, cy + dy);
                }
            }
        }
    }
}

// ---- the whole search ------------------------------------------------------------

struct Driver {
    std::uint32_t rand = 1;
    std::uint32_t now = 5000;
    int reads = 0;
    int readsPerMs = 0;  // 0: the clock moves 40 ms per fit call, between calls
    zones::FitDriver Make(int candidates) {
        return {[this] {
                    rand = rand * 214013u + 2531011u;
                    return static_cast<int>((rand >> 16) & 0x7FFF);
                },
                [this] {
                    if (readsPerMs > 0 && ++reads % readsPerMs == 0) ++now;
                    return now;
                },
                candidates};
    }
};

void ExpectSameSearch(const ZoneMap& map, int candidates, int readsPerMs, int calls) {
    zones::ZoneSet fast{}, direct{};
    zones::FitValues fastFit{}, directFit{};
    Driver a, b;
    a.readsPerMs = b.readsPerMs = readsPerMs;
    for (int call = 0; call < calls; ++call) {
        zones::FitGearZones(fast, fastFit, map.Data(), a.Make(candidates));
        zones::FitGearZonesReference(direct, directFit, map.Data(), b.Make(candidates));
        ASSERT_EQ(a.rand, b.rand) << "call " << call << ": the draws parted";
        ASSERT_EQ(a.now, b.now) << "call " << call << ": the clock reads parted";
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(SameZone(fast[i], direct[i])) << "call " << call << " slot " << i;
        }
        ASSERT_EQ(fastFit, directFit) << "call " << call;
        if (readsPerMs == 0) {
            a.now += 40;
            b.now += 40;
        }
    }
}

TEST(FitGearZonesAgainstReference, SameZonesAndValuesOnAnHGate) {
    ExpectSameSearch(testing::SyntheticHMap(), 100, 0, 60);
}

TEST(FitGearZonesAgainstReference, SameZonesAndValuesOnNoisyMaps) {
    std::mt19937 rng(99);
    ZoneMap map = testing::SyntheticHMap();
    std::uniform_int_distribution<int> any(0, 255);
    for (int i = 0; i < 400; ++i) map.Visit(any(rng), any(rng));
    ExpectSameSearch(map, 60, 0, 40);
    ExpectSameSearch(Scatter(rng, 0.05), 60, 0, 20);
    ExpectSameSearch(ZoneMap(), 20, 0, 5);
}

TEST(FitGearZonesAgainstReference, SameCallsOnATimeBox) {
    // A clock that moves one millisecond every 7 reads: the 40 ms box ends
    // each call after the same candidate in both.
    ExpectSameSearch(testing::SyntheticHMap(), 0, 7, 10);
}

// ---- the program's draws ----------------------------------------------------------

// The dialog's path, with the draws inlined from the generator, against the
// same search through a DrawFn wrapping an identical generator: the same
// draws, clock reads, zones and values, call after call.
TEST(FitGearZonesThroughTheGenerator, SameAsThroughADrawFn) {
    std::mt19937 rng(5);
    ZoneMap noisy = testing::SyntheticHMap();
    std::uniform_int_distribution<int> any(0, 255);
    for (int i = 0; i < 400; ++i) noisy.Visit(any(rng), any(rng));
    struct {
        const char* name;
        ZoneMap map;
        int candidates, readsPerMs, calls;
    } cases[] = {
        {"candidate count", testing::SyntheticHMap(), 100, 0, 40},
        {"time box, a clock moving a millisecond every 7 reads", noisy, 0, 7, 10},
        // The clock moves only between calls: each call ends at the cap.
        {"time box on a clock still within the call", testing::SyntheticHMap(), 0, 0, 3},
        {"empty map", ZoneMap(), 20, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zones::VisitedBits bits(c.map.Data());
        zones::ZoneSet inlined{}, wrapped{};
        zones::FitValues inlinedFit{}, wrappedFit{};
        zones::Lcg15 direct, behindFn;
        Driver a, b;  // only their clocks
        a.readsPerMs = b.readsPerMs = c.readsPerMs;
        for (int call = 0; call < c.calls; ++call) {
            zones::FitGearZones(inlined, inlinedFit, bits, direct, a.Make(c.candidates).now,
                                c.candidates);
            zones::FitDriver driver = b.Make(c.candidates);
            driver.draw = [&behindFn] { return behindFn.Next(); };
            zones::FitGearZones(wrapped, wrappedFit, bits, driver);
            ASSERT_EQ(direct.State(), behindFn.State()) << "call " << call << ": the draws parted";
            ASSERT_EQ(a.now, b.now) << "call " << call << ": the clock reads parted";
            ASSERT_EQ(a.reads, b.reads) << "call " << call;
            for (int i = 0; i < 8; ++i) {
                ASSERT_TRUE(SameZone(inlined[i], wrapped[i])) << "call " << call << " slot " << i;
            }
            ASSERT_EQ(inlinedFit, wrappedFit) << "call " << call;
            if (c.readsPerMs == 0) {
                a.now += 40;
                b.now += 40;
            }
        }
        // Not a comparison of two empty searches.
        const auto placed = std::count_if(inlined.begin(), inlined.end(),
                                          [](const GEAR_ZONE& z) { return z.dScore > 0; });
        EXPECT_EQ(placed > 0, c.map.Data()[40 * 256 + 56] != 0);
    }
}

}  // namespace
}  // namespace korvex
