// The word-wise scorer and the search built on it against the rules as they
// read (the cell-by-cell reference): every field equal, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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

// ---- the settled search's skip -------------------------------------------------------

TEST(Lcg15Discard, SameStateAsDrawingOneByOne) {
    struct {
        std::uint32_t state;
        std::uint64_t n;
    } cases[] = {
        {1, 0},
        {1, 1},
        {1, 2},
        {1, 3},
        {0, 7},
        {0xFFFFFFFFu, 32},
        {12345, 4 * 8192},
        {0x80000000u, 4 * 8191 + 3},
        {987654321u, (1ull << 33) + 5},
    };
    for (const auto& c : cases) {
        zones::Lcg15 jumped(c.state), stepped(c.state);
        jumped.Discard(c.n);
        // 2^33 steps one by one: the period is 2^32, so n mod 2^32 of them.
        for (std::uint64_t i = 0; i < c.n % (1ull << 32); ++i) stepped.Next();
        EXPECT_EQ(jumped.State(), stepped.State()) << c.state << " + " << c.n;
    }
}

// Every place a candidate can be drawn at, found by drawing: the columns and
// rows that all 32,768 values of the third and fourth draw give.
struct DrawnPlaces {
    std::vector<int> cols, rows;
};
DrawnPlaces PlacesOf(const zones::UsedRect& used) {
    const zones::VisitedBits empty;
    DrawnPlaces places;
    for (int v = 0; v <= zones::kMaxDraw; ++v) {
        for (int which = 0; which < 2; ++which) {
            int n = 0;
            const zones::DrawFn draw = [&] { return ++n == 3 + which ? v : 0; };
            const GEAR_ZONE c = zones::DrawCandidate(empty, used, draw);
            (which == 0 ? places.cols : places.rows).push_back(which == 0 ? c.nX : c.nY);
        }
    }
    for (std::vector<int>* v : {&places.cols, &places.rows}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return places;
}

// The rule as PlaceCandidate applies it: a restart pending, or some place
// farther than 15 cells (in double) from every valid zone.
bool SettledByDrawing(const zones::ZoneSet& zones, const zones::UsedRect& used,
                      const DrawnPlaces& places) {
    int even = 0, odd = 0;
    for (const GEAR_ZONE& z : zones) {
        if (z.dScore > 0.0) ++(z.nX < used.CentreCol() ? even : odd);
    }
    if (even > 4 || odd > 4) return false;
    for (int x : places.cols) {
        for (int y : places.rows) {
            GEAR_ZONE c;
            c.nX = x;
            c.nY = y;
            c.dScore = 1.0;
            const bool excluded = std::any_of(zones.begin(), zones.end(), [&](const GEAR_ZONE& z) {
                const double dx = static_cast<double>(z.nX) - x, dy = static_cast<double>(z.nY) - y;
                return z.dScore > 0.0 && std::sqrt(dx * dx + dy * dy) < 15.0;
            });
            if (!excluded) return false;
        }
    }
    return true;
}

// A used rectangle, mostly small as a lever at rest leaves it, and zones
// around it: some invalid, some far off, sometimes five on a side.
struct SettleCase {
    zones::UsedRect used;
    zones::ZoneSet zones{};
};
SettleCase RandomSettleCase(std::mt19937& rng) {
    std::uniform_int_distribution<int> pct(0, 99), corner(0, 240), any(0, 255);
    SettleCase c;
    const int kind = pct(rng);
    if (kind < 3) return c;  // an empty map: the rectangle turned inside out
    const int span = kind < 60 ? 12 : kind < 90 ? 40 : 255;
    std::uniform_int_distribution<int> size(0, span);
    c.used.firstCol = kind < 95 ? corner(rng) : 0;
    c.used.firstRow = corner(rng);
    c.used.lastCol = std::min(255, c.used.firstCol + size(rng));
    c.used.lastRow = std::min(255, c.used.firstRow + size(rng));
    std::uniform_int_distribution<int> count(1, 8), near(-20, 20), scoreKind(0, 9);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        GEAR_ZONE& z = c.zones[i];
        const int at = pct(rng);
        z.nX = at < 90 ? std::uniform_int_distribution<int>(
                             c.used.firstCol, std::max(c.used.firstCol, c.used.lastCol))(rng) +
                             near(rng) / 4
               : at < 97 ? any(rng)
                         : 40000;
        z.nY = at < 90 ? std::uniform_int_distribution<int>(
                             c.used.firstRow, std::max(c.used.firstRow, c.used.lastRow))(rng) +
                             near(rng) / 4
               : at < 97 ? any(rng)
                         : -40000;
        z.nRadius = 5;
        z.dScore = scoreKind(rng) == 0 ? 0.0 : 0.5;
    }
    return c;
}

// The skip's condition against every place drawn and the rule in double,
// over rectangles and zone sets where it holds, fails by a cell, or fails by
// a pending restart.
TEST(SeedingSettled, HoldsExactlyWhenEveryDrawnPlaceIsExcluded) {
    std::mt19937 rng(2027);
    int settled = 0, unsettled = 0;
    for (int i = 0; i < 160; ++i) {
        const SettleCase c = RandomSettleCase(rng);
        const bool expected = SettledByDrawing(c.zones, c.used, PlacesOf(c.used));
        ASSERT_EQ(zones::SeedingSettled(c.zones, c.used), expected)
            << "case " << i << ": rect " << c.used.firstCol << ".." << c.used.lastCol << " x "
            << c.used.firstRow << ".." << c.used.lastRow;
        ++(expected ? settled : unsettled);
    }
    // Both answers were asked for, not only the easy one.
    EXPECT_GT(settled, 15);
    EXPECT_GT(unsettled, 15);
}

// On the exclusion's edge: one zone at the rectangle's first corner, the
// farthest place drawn (its last row, its outermost band's last column) at
// a squared distance just inside 225 or on it. Width 0 draws only the first
// column; widths 10, 11 and 12 draw out to columns 9, 10 and 12.
TEST(SeedingSettled, TheExclusionEdgeInIntegers) {
    struct {
        int width, height;
        bool settled;
    } cases[] = {{0, 14, true},  {0, 15, false},  {10, 11, true}, {10, 12, false},
                 {11, 11, true}, {11, 12, false}, {12, 8, true},  {12, 9, false}};
    for (const auto& c : cases) {
        zones::UsedRect used;
        used.firstCol = 100;
        used.firstRow = 100;
        used.lastCol = 100 + c.width;
        used.lastRow = 100 + c.height;
        zones::ZoneSet zs{};
        zs[0].nX = 100;
        zs[0].nY = 100;
        zs[0].nRadius = 3;
        zs[0].dScore = 0.2;
        EXPECT_EQ(SettledByDrawing(zs, used, PlacesOf(used)), c.settled)
            << c.width << "x" << c.height;
        EXPECT_EQ(zones::SeedingSettled(zs, used), c.settled) << c.width << "x" << c.height;
    }
}

// A lever at rest: a few cells around one point, with an occasional stray
// one, as a still lever with a unit of jitter draws them.
ZoneMap RestingLever(std::mt19937& rng) {
    ZoneMap m;
    std::uniform_int_distribution<int> at(30, 220), jitter(-2, 2), stray(0, 9);
    const int x = at(rng), y = at(rng);
    for (int i = 0; i < 12; ++i) m.Visit(x + jitter(rng), y + jitter(rng));
    if (stray(rng) == 0) m.Visit(x + 10 * jitter(rng), y + 10 * jitter(rng));
    return m;
}

// The search with its skip against the full search (the reference, which
// draws and places every candidate), call by call from random generator
// states and zone sets: every zone field, the fitted values and the
// generator's state after each call identical, in both ways the draws come.
TEST(SeedingSkip, SameCallsAsTheFullSearch) {
    std::mt19937 rng(31);
    struct Kind {
        const char* name;
        ZoneMap (*make)(std::mt19937&);
        int candidates;  // 0: the time box on a clock still within the call
        int calls;
    } kinds[] = {
        {"resting lever, counted", RestingLever, 150, 12},
        {"resting lever, time box", RestingLever, 0, 3},
        {"h gate", [](std::mt19937&) { return testing::SyntheticHMap(); }, 80, 20},
        {"empty", [](std::mt19937&) { return ZoneMap(); }, 40, 3},
    };
    int skipped = 0;
    for (const Kind& kind : kinds) {
        for (int run = 0; run < 6; ++run) {
            SCOPED_TRACE(::testing::Message() << kind.name << ", run " << run);
            const ZoneMap map = kind.make(rng);
            const zones::VisitedBits bits(map.Data());
            const std::uint32_t state = static_cast<std::uint32_t>(rng());
            zones::ZoneSet start{};
            if (run % 3 == 1) start = RandomSettleCase(rng).zones;  // a set from elsewhere
            if (run % 3 == 2) {
                // Five zones on the lever's first column, one side: covered,
                // but the first candidate restarts the search.
                const zones::UsedRect used = zones::UsedRectOf(bits);
                for (int i = 0; i < 5; ++i) {
                    start[i].nX = used.firstCol;
                    start[i].nY = used.firstRow + i;
                    start[i].nRadius = 4;
                    start[i].dScore = 0.3;
                    start[i].dwStamp = 5000;
                }
            }
            zones::ZoneSet jumped = start, drawn = start, full = start;
            zones::FitValues jumpedFit{}, drawnFit{}, fullFit{};
            zones::Lcg15 generator(state), behindFn(state), reference(state);
            std::uint32_t now = 5000;
            const zones::ClockFn clock = [&now] { return now; };
            for (int call = 0; call < kind.calls; ++call) {
                zones::FitGearZones(jumped, jumpedFit, bits, generator, clock, kind.candidates);
                zones::FitGearZones(
                    drawn, drawnFit, bits,
                    {[&behindFn] { return behindFn.Next(); }, clock, kind.candidates});
                zones::FitGearZonesReference(
                    full, fullFit, map.Data(),
                    {[&reference] { return reference.Next(); }, clock, kind.candidates});
                ASSERT_EQ(generator.State(), reference.State()) << "call " << call;
                ASSERT_EQ(behindFn.State(), reference.State()) << "call " << call;
                for (int i = 0; i < 8; ++i) {
                    ASSERT_TRUE(SameZone(jumped[i], full[i])) << "call " << call << " slot " << i;
                    ASSERT_TRUE(SameZone(drawn[i], full[i])) << "call " << call << " slot " << i;
                }
                ASSERT_EQ(jumpedFit, fullFit) << "call " << call;
                ASSERT_EQ(drawnFit, fullFit) << "call " << call;
                if (zones::SeedingSettled(full, zones::UsedRectOf(bits))) ++skipped;
                now += 40;
            }
        }
    }
    // The skip was taken, in calls where it could go wrong.
    EXPECT_GT(skipped, 20);
}

}  // namespace
}  // namespace korvex
