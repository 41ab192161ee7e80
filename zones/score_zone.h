#pragma once
#include <cstdint>

#include "zones/gear_zone.h"
#include "zones/visited_bits.h"

namespace korvex {

// Side of the square trace map the zones are fitted on.
constexpr int kZoneMapSize = 256;

// True for a cell the lever itself reached (its bits 8..15 are set); the
// further-point marks leave those bits clear and are ignored.
constexpr bool IsVisitedCell(std::uint32_t cell) { return (cell & 0xFF00u) != 0; }

// Rescores one zone on the visited cells of a 256 x 256 map (row = Y,
// column = X): caps nRing to what the radius allows, then recomputes
// dDensity, dSpread and dScore from nX, nY, nRadius, nRing, dCoreArea and
// dRingArea. The scanned window is clipped to the map, so centres off the map
// are safe.
void ScoreZone(GEAR_ZONE& zone, const zones::VisitedBits& visited);

// For a seeding candidate: the same, except that an empty core leaves dSpread
// at 0 instead of measuring the ring. With areas of at least 0 such a zone
// scores 0 either way, and a candidate scoring 0 is discarded before its
// spread is ever read; the ring scan is most of the work.
void ScoreCandidate(GEAR_ZONE& zone, const zones::VisitedBits& visited);

// The same on a row-major map of 65,536 cells (builds its bits first).
void ScoreZone(GEAR_ZONE& zone, const std::uint32_t* map);

// The rules as they read, cell by cell over the whole window with a square
// root per visited cell: slow, kept as the reference the fast form is
// checked and measured against.
void ScoreZoneDirect(GEAR_ZONE& zone, const std::uint32_t* map);

}  // namespace korvex
