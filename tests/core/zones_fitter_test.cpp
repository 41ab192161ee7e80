#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "zones/lcg15.h"
#include "zones/zone_fitter.h"
#include "zones_map_helpers.h"

namespace korvex {
namespace {

using testing::ZoneMap;
using zones::FitValues;
using zones::UsedRect;
using zones::ZoneSet;

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// Hands out a fixed list of draws and counts how many were taken.
class ScriptedDraws {
public:
    explicit ScriptedDraws(std::vector<int> draws = {}) : m_draws(std::move(draws)) {}
    int Next() {
        ++m_taken;
        return m_taken <= m_draws.size() ? m_draws[m_taken - 1] : 12345;
    }
    zones::DrawFn Fn() {
        return [this] { return Next(); };
    }
    std::size_t Taken() const { return m_taken; }

private:
    std::vector<int> m_draws;
    std::size_t m_taken = 0;
};

GEAR_ZONE Valid(int x, int y, double score, int radius = 5, int ring = 8) {
    GEAR_ZONE z;
    z.nX = x;
    z.nY = y;
    z.nRadius = radius;
    z.nRing = ring;
    z.dScore = score;
    return z;
}

UsedRect Used(int firstCol, int lastCol, int firstRow = 10, int lastRow = 240) {
    UsedRect r;
    r.firstCol = firstCol;
    r.lastCol = lastCol;
    r.firstRow = firstRow;
    r.lastRow = lastRow;
    return r;
}

// ---- reductions and the used rectangle ------------------------------------

TEST(ZoneDraws, ScaleWithIntegerDivision) {
    struct {
        int draw, n, expected;
    } cases[] = {{0, 16, 0},    {32767, 16, 16},   {32766, 16, 15}, {16384, 16, 8},   {32767, 9, 9},
                 {32766, 9, 8}, {32767, -64, -64}, {100, -64, 0},   {32767, 255, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(zones::ScaleDraw(c.draw, c.n), c.expected) << c.draw << " x " << c.n;
    }
}

TEST(ZoneDraws, TheGeneratorDrawsTheClassicSequence) {
    // The C library's rand() with these constants, seeded with 1.
    zones::Lcg15 fromStart;
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
        EXPECT_EQ(fromStart.Next(), expected);
    }
    // One step from a given state: the product wraps at 2^32, the draw is
    // bits 16..30 of the new state (bit 31 is set in the last row's).
    struct {
        std::uint32_t state;
        int draw;
        std::uint32_t next;
    } cases[] = {{1, 41, 2745024u},
                 {0, 38, 2531011u},
                 {0xFFFFFFFFu, 35, 2316998u},
                 {20000, 32582, 4282791011u}};
    for (const auto& c : cases) {
        zones::Lcg15 g(c.state);
        EXPECT_EQ(g(), c.draw) << c.state;
        EXPECT_EQ(g.State(), c.next) << c.state;
    }
    // Set back to 1 (as a reset of the dialog does), it starts over.
    fromStart.SetState(1);
    EXPECT_EQ(fromStart.Next(), 41);
}

TEST(ZoneUsedRect, SpansTheLeverCellsOnly) {
    ZoneMap map;
    EXPECT_EQ(zones::FindUsedRect(map.Data()).Width(), -256);  // 0 - 256 on an empty map

    map.Visit(20, 10);
    map.Visit(30, 200);
    map.Visit(250, 250, TraceMap::kPointMark);  // not a lever position
    const UsedRect r = zones::FindUsedRect(map.Data());
    EXPECT_EQ(r.firstCol, 20);
    EXPECT_EQ(r.lastCol, 30);
    EXPECT_EQ(r.firstRow, 10);
    EXPECT_EQ(r.lastRow, 200);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 190);
    EXPECT_EQ(r.CentreCol(), 25);

    // The bits keep the same rectangle as cells are marked, and forget it
    // when cleared.
    zones::VisitedBits bits(map.Data());
    const UsedRect kept = zones::UsedRectOf(bits);
    EXPECT_EQ(kept.firstCol, 20);
    EXPECT_EQ(kept.lastCol, 30);
    EXPECT_EQ(kept.firstRow, 10);
    EXPECT_EQ(kept.lastRow, 200);
    bits.Mark(255, 0);
    EXPECT_EQ(zones::UsedRectOf(bits).lastCol, 255);
    EXPECT_EQ(zones::UsedRectOf(bits).firstRow, 0);
    bits.Clear();
    EXPECT_EQ(zones::UsedRectOf(bits).Width(), -256);
    EXPECT_EQ(zones::UsedRectOf(bits).Height(), -256);
}

TEST(ZoneBandCheck, KeepsOnlyTheOuterBands) {
    // Columns 30..230: q = (30 + 230) / 4 = 65, so the middle band is 96..164.
    struct {
        int x;
        bool keeps;
    } cases[] = {{29, false},  {30, true},  {95, true},  {96, false}, {128, false},
                 {164, false}, {165, true}, {230, true}, {231, false}};
    for (const auto& c : cases) {
        ZoneSet zs{};
        zs[3] = Valid(c.x, 100, 2.5);
        zones::BandCheck(zs, Used(30, 230));
        EXPECT_EQ(zs[3].dScore, c.keeps ? 2.5 : 0.0) << "column " << c.x;
    }
}

// ---- refinement -------------------------------------------------------------

TEST(ZoneRefinement, OnlyZonesLastTriedMoreThan60msAgo) {
    struct {
        std::uint32_t stamp, t0;
        bool attempted;
    } cases[] = {{940, 1000, false},
                 {939, 1000, true},
                 {1000, 1000, false},
                 {0xFFFFFFF0u, 50, true},  // across the clock's wrap: 66 ms
                 {1001, 1000, true}};      // a stamp "in the future" is long ago
    for (const auto& c : cases) {
        ZoneMap map;
        ZoneSet zs{};
        zs[0] = Valid(100, 100, 0.0);
        zs[0].dwStamp = c.stamp;
        for (int i = 1; i < 8; ++i) zs[i].dwStamp = c.t0;  // not due
        ScriptedDraws draws({0, 16384, 16384});
        zones::RefineZones(zs, zones::VisitedBits(map.Data()), c.t0, draws.Fn());
        EXPECT_EQ(draws.Taken(), c.attempted ? 3u : 0u) << c.stamp;
        EXPECT_EQ(zs[0].dwStamp, c.attempted ? c.t0 : c.stamp);
    }
}

TEST(ZoneRefinement, AStaleScoreIsReplacedByTheCurrentOne) {
    ZoneMap map;  // empty: nothing scores
    ZoneSet zs{};
    zs[2] = Valid(100, 100, 3.0);
    for (auto& z : zs) z.dwStamp = 0;
    ScriptedDraws draws;
    zones::RefineZones(zs, zones::VisitedBits(map.Data()), 1000, draws.Fn());
    EXPECT_EQ(zs[2].dScore, 0.0);
    // An equal score (0) does not replace the zone.
    EXPECT_EQ(zs[2].nX, 100);
    EXPECT_EQ(zs[2].nY, 100);
    EXPECT_EQ(zs[2].dwStamp, 1000u);
}

TEST(ZoneRefinement, MoveTowardsABlobWithPiAreas) {
    ZoneMap map;
    map.Disc(108, 92, 3);
    ZoneSet zs{};
    for (auto& z : zs) z.dwStamp = 1000;
    zs[0] = Valid(100, 100, 0.0, 4, 5);
    zs[0].dwStamp = 0;
    ScriptedDraws draws({8 /* & 7 = 0: move */, 32767 /* +8 */, 0 /* -8 */});
    zones::RefineZones(zs, zones::VisitedBits(map.Data()), 1000, draws.Fn());
    EXPECT_EQ(zs[0].nX, 108);
    EXPECT_EQ(zs[0].nY, 92);
    EXPECT_DOUBLE_EQ(zs[0].dCoreArea, kPi * 16);
    EXPECT_DOUBLE_EQ(zs[0].dRingArea, kPi * 81 - kPi * 16);
    EXPECT_GT(zs[0].dScore, 0.0);
    EXPECT_EQ(zs[0].dwStamp, 1000u);
}

struct SizeCase {
    const char* name;
    int radius, ring, radiusDraw, ringDraw, blob;
    int expectRadius, expectRing, ringForArea;
};

class ZoneRefinementSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ZoneRefinementSize, StepsAreClampedThenTheRingCapped) {
    const SizeCase& c = GetParam();
    ZoneMap map;
    map.Disc(100, 100, c.blob);
    ZoneSet zs{};
    for (auto& z : zs) z.dwStamp = 1000;
    zs[0] = Valid(100, 100, 0.0, c.radius, c.ring);
    zs[0].dCoreArea = kPi * c.radius * c.radius;
    zs[0].dRingArea = kPi * (c.radius + c.ring) * (c.radius + c.ring) - zs[0].dCoreArea;
    zs[0].dwStamp = 0;
    ScriptedDraws draws({3 /* size step */, c.radiusDraw, c.ringDraw});
    zones::RefineZones(zs, zones::VisitedBits(map.Data()), 1000, draws.Fn());
    EXPECT_EQ(zs[0].nRadius, c.expectRadius);
    EXPECT_EQ(zs[0].nRing, c.expectRing);
    // The ring area is taken before the score caps the ring.
    const int outer = c.expectRadius + c.ringForArea;
    EXPECT_DOUBLE_EQ(zs[0].dRingArea, kPi * outer * outer - kPi * c.expectRadius * c.expectRadius);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoneRefinementSize,
                         ::testing::Values(SizeCase{"GrowRingFloor", 4, 5, 32767, 0, 8, 8, 5, 5},
                                           SizeCase{"RadiusCeilingRingCapped", 11, 24, 32767, 32767,
                                                    12, 12, 24, 25},
                                           SizeCase{"ShrinkToFloor", 7, 10, 0, 0, 3, 3, 6, 6}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- seeding candidates -----------------------------------------------------

TEST(ZoneSeeding, CandidateDrawsInOrderIntoTheOuterBands) {
    // Columns 40..216: width 176, a in 0..44, moved by 132 above 22.
    ZoneMap map;
    const UsedRect used = Used(40, 216, 20, 220);
    struct {
        int aDraw, expectX;
    } cases[] = {{0, 40}, {16384, 62}, {17129, 40 + 23 + 132}, {32767, 40 + 44 + 132}};
    for (const auto& c : cases) {
        ScriptedDraws draws({32767, 0, c.aDraw, 32767});
        const GEAR_ZONE z = zones::DrawCandidate(zones::VisitedBits(map.Data()), used, draws.Fn());
        EXPECT_EQ(draws.Taken(), 4u);
        EXPECT_EQ(z.nRadius, 12);
        EXPECT_EQ(z.nRing, 5);
        EXPECT_EQ(z.nX, c.expectX) << c.aDraw;
        EXPECT_EQ(z.nY, 220);
        EXPECT_DOUBLE_EQ(z.dCoreArea, kTwoPi * 144);
        EXPECT_DOUBLE_EQ(z.dRingArea, kTwoPi * 17 * 17 - kTwoPi * 144);
    }
}

// ---- placement ----------------------------------------------------------------

TEST(ZonePlacement, NeverWithin15CellsOfAValidZone) {
    struct {
        int dx, dy, slot;
    } cases[] = {{9, 11, -1}, {9, 12, 1}, {0, 14, -1}, {0, 15, 1}, {-14, 0, -1}};
    for (const auto& c : cases) {
        ZoneSet zs{};
        zs[0] = Valid(50, 50, 1.0);
        const int slot =
            zones::PlaceCandidate(zs, Valid(50 + c.dx, 50 + c.dy, 5.0), Used(20, 236), 7);
        EXPECT_EQ(slot, c.slot) << c.dx << "," << c.dy;
    }
}

TEST(ZonePlacement, FirstFreeSlotTakesItWhole) {
    ZoneSet zs{};
    zs[0] = Valid(50, 50, 1.0);
    zs[1] = Valid(200, 200, 0.0);  // invalidated: free, and it does not exclude
    GEAR_ZONE cand = Valid(200, 205, 0.75, 7, 9);
    cand.dDensity = 3.5;
    EXPECT_EQ(zones::PlaceCandidate(zs, cand, Used(20, 236), 4242), 1);
    EXPECT_EQ(zs[1].nY, 205);
    EXPECT_EQ(zs[1].nRadius, 7);
    EXPECT_EQ(zs[1].dDensity, 3.5);
    EXPECT_EQ(zs[1].dScore, 0.75);
    EXPECT_EQ(zs[1].dwStamp, 4242u);
}

TEST(ZonePlacement, BelowTheThresholdNothingIsPlaced) {
    for (double score : {0.0, 0.0099, 0.01}) {
        ZoneSet zs{};
        const int slot = zones::PlaceCandidate(zs, Valid(60, 60, score), Used(20, 236), 1);
        EXPECT_EQ(slot, score >= 0.01 ? 0 : -1) << score;
    }
}

TEST(ZonePlacement, MoreThanFourOnASideRestartsTheFit) {
    for (double candScore : {0.5, 0.005}) {
        ZoneSet zs{};
        for (int i = 0; i < 5; ++i) zs[i] = Valid(50, 20 + 40 * i, 1.0);  // five even zones
        zs[5] = Valid(220, 30, 1.0);
        const int slot = zones::PlaceCandidate(zs, Valid(220, 100, candScore), Used(20, 236), 1);
        EXPECT_EQ(slot, candScore >= 0.01 ? 0 : -1);
        for (int i = slot < 0 ? 0 : 1; i < 8; ++i) EXPECT_EQ(zs[i].dScore, 0.0) << i;
    }
}

TEST(ZonePlacement, FourOnASideIsFine) {
    ZoneSet zs{};
    for (int i = 0; i < 4; ++i) zs[i] = Valid(50, 20 + 40 * i, 1.0);
    EXPECT_EQ(zones::PlaceCandidate(zs, Valid(220, 100, 0.5), Used(20, 236), 1), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zs[i].dScore, 1.0);
}

struct FullCase {
    const char* name;
    std::vector<std::array<int, 3>> moves;  // slot, x, y
    std::array<double, 8> scores;
    double candidate;
    int slot;
};

class ZonePlacementFull : public ::testing::TestWithParam<FullCase> {};

TEST_P(ZonePlacementFull, ReplacesByTheClosestPair) {
    const FullCase& c = GetParam();
    // Four even and four odd zones, 60 rows apart; the candidate stands far
    // from all of them.
    ZoneSet zs{};
    for (int i = 0; i < 8; ++i) zs[i] = Valid(i < 4 ? 40 : 220, 30 + 60 * (i % 4), c.scores[i]);
    for (const auto& m : c.moves) {
        zs[m[0]].nX = m[1];
        zs[m[0]].nY = m[2];
    }
    const int slot = zones::PlaceCandidate(zs, Valid(130, 120, c.candidate), Used(20, 236), 9);
    EXPECT_EQ(slot, c.slot);
    if (slot >= 0) {
        EXPECT_EQ(zs[slot].nX, 130);
    }
}

constexpr std::array<double, 8> kOnes{1, 1, 1, 1, 1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, ZonePlacementFull,
    ::testing::Values(
        FullCase{"CrowdedPairLowerIndexWhateverTheScores",
                 {{5, 220, 40}},
                 {5, 5, 5, 5, 5, 5, 5, 5},
                 0.02,
                 4},
        FullCase{"EquallyCrowdedPairsSmallestI", {{5, 220, 40}, {1, 40, 40}}, kOnes, 0.02, 0},
        FullCase{"WeakerOfClosestPairWhenNotGreater", {}, {2, 1, 5, 5, 5, 5, 5, 5}, 1.0, 1},
        FullCase{"WeakerIsStrongerThanCandidate", {}, {2, 1, 5, 5, 5, 5, 5, 5}, 0.99, -1},
        FullCase{"EqualScoresTakeSlotI", {}, kOnes, 1.0, 0},
        FullCase{"PairFarEnoughAt20", {{5, 220, 50}}, {5, 5, 5, 5, 3, 2, 5, 5}, 2.0, 5}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- derivation ---------------------------------------------------------------

TEST(ZoneDerivation, LimitsAndBoundariesFromFourPerSide) {
    ZoneSet zs{};
    // Even side (column < 128), rows out of order.
    zs[0] = Valid(50, 150, 1, 4, 6);  // edge 60
    zs[1] = Valid(55, 40, 1, 3, 5);   // edge 63
    zs[2] = Valid(48, 190, 1, 5, 5);
    zs[3] = Valid(52, 91, 1, 3, 5);
    // Odd side; the column at the centre counts as odd.
    zs[4] = Valid(205, 131, 1, 4, 6);  // edge 195
    zs[5] = Valid(200, 30, 1, 5, 10);  // edge 185
    zs[6] = Valid(128, 180, 1, 3, 5);  // edge 120
    zs[7] = Valid(210, 80, 1, 4, 5);
    FitValues fit{};
    zones::DeriveFit(zs, Used(20, 236), fit);
    EXPECT_EQ(fit, (FitValues{63, 120, 65, 120, 170, 55, 105, 155}));
}

TEST(ZoneDerivation, ASideWithoutExactlyFourKeepsItsBoundaries) {
    struct {
        const char* name;
        int even, odd;  // valid zones per side
        FitValues expected;
    } cases[] = {
        {"none", 0, 0, {0, 255, 77, 77, 77, 77, 77, 77}},
        {"three odd", 4, 3, {60, 190, 50, 100, 150, 77, 77, 77}},
        {"five even", 5, 3, {60, 190, 77, 77, 77, 77, 77, 77}},
    };
    for (const auto& c : cases) {
        ZoneSet zs{};
        int slot = 0;
        for (int i = 0; i < c.even; ++i) zs[slot++] = Valid(50, 25 + 50 * i, 1, 4, 6);
        for (int i = 0; i < c.odd; ++i) zs[slot++] = Valid(200, 25 + 50 * i, 1, 4, 6);
        // An invalidated zone on each side counts for nothing.
        if (slot < 8) zs[slot++] = Valid(100, 10, 0.0, 12, 24);
        if (slot < 8) zs[slot++] = Valid(150, 10, 0.0, 12, 24);
        FitValues fit;
        fit.fill(77);
        zones::DeriveFit(zs, Used(20, 236), fit);
        EXPECT_EQ(fit, c.expected) << c.name;
    }
}

// ---- one call -------------------------------------------------------------------

// The clock as a function of how many times it was read before: read 0 is
// the entry of the call, read k follows the k-th seeding candidate.
// The clock as a function of the candidates seeded so far (the draws taken
// after the eight due zones' refinements, four per candidate).
using ClockBySeeded = std::function<std::uint32_t(int)>;

struct Driven {
    ScriptedDraws draws;
    ClockBySeeded clock = [](int) { return 1000u; };
    zones::FitDriver Driver(int candidates) {
        return {draws.Fn(),
                [this] {
                    const int taken = static_cast<int>(draws.Taken());
                    return clock(taken < 24 ? 0 : (taken - 24) / 4);
                },
                candidates};
    }
};

TEST(ZoneFitCall, SeedingCountAndTimeBox) {
    // Eight cleared zones are all due (3 draws each), each candidate takes 4.
    // The time box is looked at after every kSeedingClockStride candidates.
    constexpr std::uint32_t t0 = 1000;
    constexpr int kStride = zones::kSeedingClockStride;
    const auto firstLookAtOrAfter = [](int n) { return (n + kStride - 1) / kStride * kStride; };
    struct {
        const char* name;
        int candidates;
        ClockBySeeded clock;
        int seeded;
    } cases[] = {
        {"fixed count", 7, [](int k) { return t0 + 5u * k; }, 7},
        {"40 ms on a clock moving a millisecond per candidate", 0,
         [](int k) { return t0 + static_cast<std::uint32_t>(k); }, firstLookAtOrAfter(40)},
        {"a box over at once still seeds until the first look", 0,
         [](int k) { return k == 0 ? t0 : t0 + 100; }, kStride},
        {"a clock that never moves ends at the cap", 0, [](int) { return t0; },
         zones::kMaxSeedingCandidates},
        // Cheap candidates on a real millisecond clock: a thousand and more
        // of them can pass before its first tick.
        {"first tick after 1,500 candidates, then the box is over", 0,
         [](int k) { return k < 1500 ? t0 : t0 + 40; }, firstLookAtOrAfter(1500)},
        {"first tick after 1,500 candidates, then one per candidate", 0,
         [](int k) { return k < 1500 ? t0 : t0 + 1u + static_cast<std::uint32_t>(k - 1500); },
         firstLookAtOrAfter(1500 + 39)},
        {"a slow clock still stops at the cap", 0,
         [](int k) { return t0 + static_cast<std::uint32_t>(k / 300); },
         zones::kMaxSeedingCandidates},
    };
    for (const auto& c : cases) {
        ZoneMap map;
        ZoneSet zs{};
        FitValues fit{};
        Driven d;
        d.clock = c.clock;
        zones::FitGearZones(zs, fit, map.Data(), d.Driver(c.candidates));
        EXPECT_EQ(d.draws.Taken(), 24u + 4u * static_cast<std::size_t>(c.seeded)) << c.name;
    }
}

TEST(ZoneFitCall, EmptyMapPlacesNothing) {
    ZoneMap map;
    ZoneSet zs{};
    zs[4] = Valid(60, 60, 2.0);  // left from an earlier map: outside the used columns now
    FitValues fit;
    fit.fill(77);
    Driven d;
    zones::FitGearZones(zs, fit, map.Data(), d.Driver(50));
    for (const GEAR_ZONE& z : zs) EXPECT_EQ(z.dScore, 0.0);
    EXPECT_EQ(fit, (FitValues{0, 255, 77, 77, 77, 77, 77, 77}));
}

// ---- the whole search on an H gate ------------------------------------------------

class ZoneFitOnHGate : public testing::DialogFixture {
protected:
    // Runs the dialog's fitting like the display does, one call per 40 ms.
    void Fit(int calls) {
        auto& d = Dialog();
        for (int i = 0; i < calls; ++i) {
            d.FitGearZones(map.Data());
            Advance(40);
        }
    }
    ZoneMap map = testing::SyntheticHMap();
};

// The gear a lever position falls in by a set of fitted values, as the map
// frames judge it: "R", "2".."7", or "N" for the neutral band.
std::string GearOf(const FitValues& fit, int x, int y) {
    if (x <= fit[0]) {
        if (y < fit[2]) return "R";
        if (y < fit[3]) return "6";
        if (y < fit[4]) return "4";
        return "2";
    }
    if (x >= fit[1]) {
        if (y < fit[5]) return "7";
        if (y < fit[6]) return "5";
        if (y < fit[7]) return "3";
        return "1";
    }
    return "N";
}

TEST_F(ZoneFitOnHGate, FindsEveryGearAndClassifiesTheBlobs) {
    options.fitCandidates = 100;
    Fit(200);
    const auto& d = Dialog();

    struct Blob {
        int x, y;
        const char* gear;
    } blobs[] = {{56, 40, "R"},  {56, 90, "6"},  {56, 140, "4"},  {56, 190, "2"},
                 {200, 40, "7"}, {200, 90, "5"}, {200, 140, "3"}, {200, 190, "1"}};
    // Each blob centre lies in the core of exactly one valid zone.
    for (const Blob& b : blobs) {
        int onBlob = 0;
        for (const GEAR_ZONE& z : d.Zones().Zones()) {
            if (z.dScore > 0 && std::hypot(z.nX - b.x, z.nY - b.y) <= z.nRadius) ++onBlob;
        }
        EXPECT_EQ(onBlob, 1) << "gear " << b.gear;
        EXPECT_EQ(GearOf(d.Zones().Fitted(), b.x, b.y), b.gear);
    }
    EXPECT_EQ(GearOf(d.Zones().Fitted(), 128, 115), "N");
}

TEST_F(ZoneFitOnHGate, TheSameCallsGiveTheSameZones) {
    options.fitCandidates = 50;
    Fit(30);
    const auto first = Dialog().Zones().Zones();
    const auto firstFit = Dialog().Zones().Fitted();

    // A fresh dialog from the same start: its generator is never seeded.
    dlg.reset();
    loop.Restart(0);
    Fit(30);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Dialog().Zones().Zones()[i].nX, first[i].nX);
        EXPECT_EQ(Dialog().Zones().Zones()[i].nY, first[i].nY);
        EXPECT_EQ(Dialog().Zones().Zones()[i].dScore, first[i].dScore);
    }
    EXPECT_EQ(Dialog().Zones().Fitted(), firstFit);
    EXPECT_GT(
        std::count_if(first.begin(), first.end(), [](const GEAR_ZONE& z) { return z.dScore > 0; }),
        0);
}

}  // namespace
}  // namespace korvex
