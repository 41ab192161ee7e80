#pragma once
// The gear-zone search: an anytime random search for eight circular zones on
// the trace map, and the calibration values read off them. Everything here is
// free of the dialog and the platform; the caller supplies the 15-bit random
// draws and the millisecond clock, so tests and benchmarks can drive it.
#include <array>
#include <cstdint>
#include <functional>

#include "zones/gear_zone.h"
#include "zones/lcg15.h"
#include "zones/score_zone.h"

namespace korvex::zones {

using ZoneSet = std::array<GEAR_ZONE, 8>;
// Fitted values in tune order: [0] even limit, [1] odd limit, [2] 6-R, [3] 4-6,
// [4] 2-4, [5] 5-7, [6] 3-5, [7] 1-3.
using FitValues = std::array<int, 8>;

// A draw of 0..32767.
using DrawFn = std::function<int()>;
// Milliseconds, wrapping at 2^32.
using ClockFn = std::function<std::uint32_t()>;

constexpr std::uint32_t kSeedingBudgetMs = 40;
constexpr std::uint32_t kRefineIntervalMs = 60;
constexpr int kMaxDraw = 32767;

// A draw scaled to 0..n (n itself only for the top draw), in 32-bit integer
// arithmetic; n may be negative on an empty map and then scales likewise.
constexpr int ScaleDraw(int draw, int n) { return draw * n / kMaxDraw; }

// Rows and columns of the map that hold visited cells. On an empty map the
// first indices are 256 and the last 0, so width and height come out negative.
struct UsedRect {
    int firstRow = kZoneMapSize;
    int lastRow = 0;
    int firstCol = kZoneMapSize;
    int lastCol = 0;
    int Width() const { return lastCol - firstCol; }
    int Height() const { return lastRow - firstRow; }
    // Columns below this belong to the even gears.
    int CentreCol() const { return (firstCol + lastCol) / 2; }
};

UsedRect FindUsedRect(const std::uint32_t* map);
// The same, kept by the bits as cells are marked.
UsedRect UsedRectOf(const VisitedBits& visited);

// One refinement pass: every zone whose last attempt is more than 60 ms before
// t0 is rescored on the map, stamped t0, and replaced by one random move or
// size step of itself when that scores strictly higher.
void RefineZones(ZoneSet& zones, const VisitedBits& visited, std::uint32_t t0, const DrawFn& draw);

// Clears the score of every zone outside the used columns or in their middle
// band, where no gear sits.
void BandCheck(ZoneSet& zones, const UsedRect& used);

// Draws a seeding candidate in the outer bands of the used rectangle and
// scores it (areas with the 2-pi factor; the ring of an empty core is not measured).
GEAR_ZONE DrawCandidate(const VisitedBits& visited, const UsedRect& used, const DrawFn& draw);

// Offers a scored candidate to the zones: the 15-cell exclusion, the restart
// when a side holds more than four zones, the 0.01 threshold, then a free slot
// or the replacement rules. Returns the slot it went into, or -1.
int PlaceCandidate(ZoneSet& zones, const GEAR_ZONE& candidate, const UsedRect& used,
                   std::uint32_t t0);

// True when a seeding call can change nothing more: no side holds more than
// four valid zones (no restart is pending) and every place a candidate can
// be drawn at in the used rectangle lies within the 15-cell exclusion of a
// valid zone. Every further candidate then only takes its four draws.
bool SeedingSettled(const ZoneSet& zones, const UsedRect& used);

// Recomputes the fitted values from the valid zones: both limits always, the
// three boundaries of a side only when it holds exactly four zones.
void DeriveFit(const ZoneSet& zones, const UsedRect& used, FitValues& fit);

struct FitDriver {
    DrawFn draw;
    ClockFn now;
    // > 0: exactly this many seeding candidates per call (reproducible runs).
    // 0: seed until 40 ms have passed since entry (the clock is read after
    // every kSeedingClockStride candidates) or kMaxSeedingCandidates were
    // scored, whichever comes first.
    // Either way, once seeding has settled (SeedingSettled) the candidates
    // left are not drawn one by one: their draws are taken in one go, and a
    // time-boxed call reads the clock no more, as if they took no time.
    int candidates = 0;
};

// Time-boxed seeding also ends after this many candidates. The search's
// quality saturates long before (the first acceptable zone set comes at the
// same call for any budget from 100 candidates up), so the cap costs nothing
// and hands the rest of the 40 ms back to the user-interface thread. It is
// also what ends a call on a clock that never moves (tests, virtual time);
// the clock itself is never asked whether it has stalled, so a real
// millisecond clock cannot end seeding early.
constexpr int kMaxSeedingCandidates = 8192;
// Time-boxed seeding reads the clock after every this many candidates, not
// after each: a clock read costs as much as a candidate or more, and the box
// then overshoots by a microsecond or two at most.
constexpr int kSeedingClockStride = 32;

// One call of the fitting: refinement, band check, seeding, derivation.
void FitGearZones(ZoneSet& zones, FitValues& fit, const std::uint32_t* map,
                  const FitDriver& driver);
// The same on the visited cells of the map, when the caller keeps them.
void FitGearZones(ZoneSet& zones, FitValues& fit, const VisitedBits& visited,
                  const FitDriver& driver);
// The same with the draws taken straight from the program's generator: the
// same draws in the same order as through a DrawFn wrapping it, and the same
// results, without an indirect call per draw (a time-boxed call seeds up to
// 8,192 candidates of four draws each). The clock and the candidates as in
// FitDriver.
void FitGearZones(ZoneSet& zones, FitValues& fit, const VisitedBits& visited, Lcg15& draws,
                  const ClockFn& now, int candidates);

}  // namespace korvex::zones
