/*
 * Counts visited cells in the core and takes the box around the centre and the ring's visited
 * cells, then turns both into density, spread and score. The areas must be set beforehand, as they
 * only act as divisors; the capped ring width stays in the zone.
 */
#include <algorithm>
#include <cmath>

#include "zones/score_zone.h"

namespace korvex {

void ScoreZoneDirect(GEAR_ZONE& zone, const std::uint32_t* map) {
    zone.dDensity = 0.0;
    zone.dSpread = 0.0;
    // Radius 5 allows a ring of 25, radius 6 only 12.
    const int cap = zone.nRadius < 6 ? 5 * zone.nRadius : 2 * zone.nRadius;
    if (zone.nRing > cap) zone.nRing = cap;

    const int outer = zone.nRadius + zone.nRing;
    int core = 0;
    int minRow = zone.nY, maxRow = zone.nY, minCol = zone.nX, maxCol = zone.nX;
    // The upper bounds are exclusive: a cell at exactly -outer counts, one at +outer does not.
    for (int row = std::max(0, zone.nY - outer); row < std::min(kZoneMapSize, zone.nY + outer);
         ++row) {
        for (int col = std::max(0, zone.nX - outer); col < std::min(kZoneMapSize, zone.nX + outer);
             ++col) {
            if (!IsVisitedCell(map[row * kZoneMapSize + col])) continue;
            const double dx = col - zone.nX, dy = row - zone.nY;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= zone.nRadius) {
                ++core;
            } else if (d <= outer) {
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
                minCol = std::min(minCol, col);
                maxCol = std::max(maxCol, col);
            }
        }
    }
    zone.dDensity = core / (1.0 + 0.01 * zone.dCoreArea);
    // With no ring cell both differences are 0, so the score equals the density.
    const int box = (maxRow - minRow) * (maxCol - minCol);
    zone.dSpread = box / (zone.dRingArea + 1.0);
    zone.dScore = zone.dDensity / (64.0 * zone.dSpread + 1.0);
}

}  // namespace korvex
