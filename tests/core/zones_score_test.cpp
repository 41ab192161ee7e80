#include <gtest/gtest.h>

#include <vector>

#include "zones/score_zone.h"
#include "zones_map_helpers.h"

namespace korvex {
namespace {

using testing::ZoneMap;

GEAR_ZONE Zone(int x, int y, int radius, int ring, double coreArea, double ringArea) {
    GEAR_ZONE z;
    z.nX = x;
    z.nY = y;
    z.nRadius = radius;
    z.nRing = ring;
    z.dCoreArea = coreArea;
    z.dRingArea = ringArea;
    return z;
}

struct Cell {
    int dx, dy;
};

struct CountCase {
    const char* name;
    std::vector<Cell> probes;  // relative to the centre
    int core;
    int box;  // bounding-box product of the ring cells
};

// A zone at (100, 100), radius 5, ring 5 (outer edge 10), with one ring cell
// always present at (-6, -8) so every probe shows in the bounding box.
class ScoreZoneCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(ScoreZoneCounting, CountsCoreAndRingCells) {
    const CountCase& c = GetParam();
    ZoneMap map;
    map.Visit(100 - 6, 100 - 8);
    for (const Cell& p : c.probes) map.Visit(100 + p.dx, 100 + p.dy);

    // Areas chosen so the divisors are round: 1 + 0.01 * 100 = 2, 47 + 1 = 48.
    GEAR_ZONE z = Zone(100, 100, 5, 5, 100.0, 47.0);
    ScoreZone(z, map.Data());

    EXPECT_DOUBLE_EQ(z.dDensity, c.core / 2.0);
    EXPECT_DOUBLE_EQ(z.dSpread, c.box / 48.0);
    EXPECT_DOUBLE_EQ(z.dScore, (c.core / 2.0) / (64.0 * c.box / 48.0 + 1.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ScoreZoneCounting,
    ::testing::Values(CountCase{"AnchorOnly", {}, 0, 8 * 6},
                      CountCase{"CentreIsCore", {{0, 0}}, 1, 8 * 6},
                      CountCase{"CoreEdgeExactlyAtRadius", {{3, 4}, {-5, 0}}, 2, 8 * 6},
                      CountCase{"JustOutsideCoreIsRing", {{4, 4}}, 0, 12 * 10},
                      CountCase{"RingEdgeAtOuterDistance", {{8, 6}}, 0, 14 * 14},
                      CountCase{"LowColumnEdgeIsScanned", {{-10, 0}}, 0, 8 * 10},
                      CountCase{"LowRowEdgeIsScanned", {{0, -10}}, 0, 10 * 6},
                      CountCase{"ColumnAtCentrePlusOuterNotScanned", {{10, 0}}, 0, 8 * 6},
                      CountCase{"RowAtCentrePlusOuterNotScanned", {{0, 10}}, 0, 8 * 6},
                      CountCase{"BeyondOuterIgnored", {{8, 7}, {-9, -5}}, 0, 8 * 6}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ScoreZone, OnlyLeverMarksCount) {
    ZoneMap map;
    map.Visit(100, 100, TraceMap::kPointMark);  // further point: bits 8..15 clear
    map.Visit(101, 100, 0x0000FF00u);           // any bit of 8..15 is a visit
    GEAR_ZONE z = Zone(100, 100, 5, 5, 0.0, 0.0);
    ScoreZone(z, map.Data());
    EXPECT_DOUBLE_EQ(z.dDensity, 1.0);
}

TEST(ScoreZone, NoRingCellMeansNoSpread) {
    ZoneMap map;
    map.Disc(50, 50, 3);
    GEAR_ZONE z = Zone(50, 50, 4, 10, 0.0, 0.0);
    ScoreZone(z, map.Data());
    EXPECT_DOUBLE_EQ(z.dSpread, 0.0);
    EXPECT_DOUBLE_EQ(z.dScore, z.dDensity);
    EXPECT_GT(z.dScore, 0.0);
}

TEST(ScoreZone, ClipsTheWindowToTheMap) {
    // Zones around and beyond every corner: nothing outside the map is read
    // (the sanitizer build checks the reads), and corner cells still count.
    ZoneMap map;
    for (int x : {0, 255})
        for (int y : {0, 255}) map.Visit(x, y);
    struct Probe {
        int x, y;
        double density;
    } probes[] = {{0, 0, 1}, {255, 255, 1}, {-3, 258, 1}, {-40, -40, 0}, {300, 100, 0}};
    for (const Probe& p : probes) {
        GEAR_ZONE z = Zone(p.x, p.y, 6, 12, 0.0, 0.0);
        ScoreZone(z, map.Data());
        EXPECT_DOUBLE_EQ(z.dDensity, p.density) << p.x << "," << p.y;
    }
}

struct CapCase {
    int radius, ring, capped;
};

class ScoreZoneRingCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(ScoreZoneRingCap, LowersTheRingOnlyAboveTheCap) {
    const CapCase& c = GetParam();
    ZoneMap map;
    GEAR_ZONE z = Zone(128, 128, c.radius, c.ring, 1.0, 123.0);
    ScoreZone(z, map.Data());
    EXPECT_EQ(z.nRing, c.capped);
    EXPECT_DOUBLE_EQ(z.dRingArea, 123.0);  // the caller's area is kept
}

INSTANTIATE_TEST_SUITE_P(Radii, ScoreZoneRingCap,
                         ::testing::Values(CapCase{5, 25, 25}, CapCase{6, 25, 12},
                                           CapCase{3, 25, 15}, CapCase{3, 15, 15},
                                           CapCase{3, 10, 10}, CapCase{12, 25, 24},
                                           CapCase{0, 0, 0}));

}  // namespace
}  // namespace korvex
