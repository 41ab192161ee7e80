#include "zones/score_zone.h"

#include <algorithm>

namespace korvex {

void ScoreZone(GEAR_ZONE& zone, const std::uint32_t* map) {
    zone.dDensity = 0.0;
    zone.dSpread = 0.0;

    // A wide ring around a large core would swallow the neighbouring gates.
    const int cap = zone.nRadius < 6 ? 5 * zone.nRadius : 2 * zone.nRadius;
    if (zone.nRing > cap) zone.nRing = cap;

    const int outer = zone.nRadius + zone.nRing;
    // The row and the column at centre + outer are left out of the window.
    const int rowBegin = std::max(0, zone.nY - outer);
    const int rowEnd = std::min(kZoneMapSize, zone.nY + outer);
    const int colBegin = std::max(0, zone.nX - outer);
    const int colEnd = std::min(kZoneMapSize, zone.nX + outer);

    const long long radius2 = static_cast<long long>(zone.nRadius) * zone.nRadius;
    const long long outer2 = static_cast<long long>(outer) * outer;
    int core = 0;
    int minRow = zone.nY, maxRow = zone.nY, minCol = zone.nX, maxCol = zone.nX;
    for (int row = rowBegin; row < rowEnd; ++row) {
        const std::uint32_t* cells = map + static_cast<std::ptrdiff_t>(row) * kZoneMapSize;
        const long long dy = row - zone.nY;
        for (int col = colBegin; col < colEnd; ++col) {
            if (!IsVisitedCell(cells[col])) continue;
            // Squared integer distances: sqrt(n) <= r exactly when n <= r * r,
            // so this is the Euclidean test without a square root per cell.
            const long long dx = col - zone.nX;
            const long long d2 = dx * dx + dy * dy;
            if (d2 <= radius2) {
                ++core;
            } else if (d2 <= outer2) {
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
                minCol = std::min(minCol, col);
                maxCol = std::max(maxCol, col);
            }
        }
    }

    zone.dDensity = core / (1.0 + 0.01 * zone.dCoreArea);
    const int box = (maxRow - minRow) * (maxCol - minCol);
    zone.dSpread = box / (zone.dRingArea + 1.0);
    zone.dScore = zone.dDensity / (64.0 * zone.dSpread + 1.0);
}

}  // namespace korvex
