#pragma once
#include <cstdint>

#include "zones/gear_zone.h"

namespace korvex {

// Side of the square trace map the zones are fitted on.
constexpr int kZoneMapSize = 256;

// True for a cell the lever itself reached (its bits 8..15 are set); the
// further-point marks leave those bits clear and are ignored.
constexpr bool IsVisitedCell(std::uint32_t cell) { return (cell & 0xFF00u) != 0; }

// Rescores one zone on a 256 x 256 map (row-major, row = Y, column = X):
// caps nRing to what the radius allows, then recomputes dDensity, dSpread and
// dScore from nX, nY, nRadius, nRing, dCoreArea and dRingArea. The scanned
// window is clipped to the map, so centres off the map are safe.
void ScoreZone(GEAR_ZONE& zone, const std::uint32_t* map);

}  // namespace korvex
