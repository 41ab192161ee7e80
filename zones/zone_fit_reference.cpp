/*
 * Runs one fitting call over the raw map: due zones are refined, zones outside the gear bands lose
 * their score, random candidates are offered one by one, and the fit values are derived from what
 * remains. All steps share the zone array, where a score of 0 marks an entry as free, and a single
 * draw stream, so the number and order of draws decide the result.
 */
#include "zones/zone_fit_reference.h"

#include <algorithm>
#include <cmath>

namespace korvex::zones {
namespace {

double Distance(const GEAR_ZONE& a, const GEAR_ZONE& b) {
    const double dx = static_cast<double>(a.nX) - b.nX;
    const double dy = static_cast<double>(a.nY) - b.nY;
    return std::sqrt(dx * dx + dy * dy);
}

void SetAreas(GEAR_ZONE& z, double factor) {
    z.dCoreArea = factor * z.nRadius * z.nRadius;
    // nRing is a width added to the radius, not an outer radius: 3 and 5 give an outer radius of
    // 8, so the ring area is factor * (64 - 9).
    const int outer = z.nRadius + z.nRing;
    z.dRingArea = factor * outer * outer - z.dCoreArea;
}

void Refine(ZoneSet& zones, const std::uint32_t* map, std::uint32_t t0, const DrawFn& draw) {
    for (GEAR_ZONE& zone : zones) {
        // Unsigned subtraction survives the clock's wrap: stamp 0xFFFFFFF0 and t0 0x30 give 64 ms,
        // so the zone is due.
        if (static_cast<std::uint32_t>(t0 - zone.dwStamp) <= kRefineIntervalMs) continue;
        ScoreZoneDirect(zone, map);
        zone.dwStamp = t0;
        GEAR_ZONE c = zone;
        if ((draw() & 7) <= 2) {
            c.nX += ScaleDraw(draw(), 16) - 8;
            c.nY += ScaleDraw(draw(), 16) - 8;
        } else {
            c.nRadius = std::clamp(c.nRadius + ScaleDraw(draw(), 8) - 4, 3, 12);
            c.nRing = std::clamp(c.nRing + ScaleDraw(draw(), 8) - 4, 5, 25);
        }
        SetAreas(c, 3.14159265359);
        ScoreZoneDirect(c, map);
        if (c.dScore > zone.dScore) zone = c;
    }
}

GEAR_ZONE Candidate(const std::uint32_t* map, const UsedRect& used, const DrawFn& draw) {
    GEAR_ZONE c;
    c.nRadius = ScaleDraw(draw(), 9) + 3;
    c.nRing = ScaleDraw(draw(), 20) + 5;
    int a = ScaleDraw(draw(), used.Width() / 4);
    const int b = ScaleDraw(draw(), used.Height());
    // Folds one draw into two outer bands: at width 200, a runs 0..50; 0..25 stays at the left,
    // 26..50 becomes 176..200.
    if (a > used.Width() / 8) a += (3 * used.Width()) / 4;
    c.nX = used.firstCol + a;
    c.nY = used.firstRow + b;
    SetAreas(c, 6.28318530718);
    ScoreZoneDirect(c, map);
    return c;
}

void Place(ZoneSet& zones, const GEAR_ZONE& c, const UsedRect& used, std::uint32_t t0) {
    double effective = c.dScore;
    int even = 0, odd = 0;
    for (const GEAR_ZONE& z : zones) {
        if (!(z.dScore > 0.0)) continue;
        if (Distance(z, c) < 15.0) effective = 0.0;
        (z.nX < used.CentreCol() ? even : odd) += 1;
    }
    // Runs before the threshold test, so even a worthless candidate can trigger the restart. An
    // exclusion found above still holds although its zone is cleared here.
    if (even > 4 || odd > 4) {
        for (GEAR_ZONE& z : zones) z.dScore = 0.0;
    }
    if (effective < 0.01) return;
    int slot = -1;
    for (int i = 0; i < 8 && slot < 0; ++i) {
        if (zones[i].nRadius == 0 || zones[i].dScore == 0.0) slot = i;
    }
    if (slot < 0) {
        int bi = 0, bj = 1;
        double best = Distance(zones[0], zones[1]);
        for (int i = 0; i < 8; ++i) {
            for (int j = i + 1; j < 8; ++j) {
                if (Distance(zones[i], zones[j]) < best) {
                    best = Distance(zones[i], zones[j]);
                    bi = i;
                    bj = j;
                }
            }
        }
        // A crowded pair gives up its first zone even to a lower-scoring candidate; otherwise the
        // weaker of the pair yields unless it scores strictly higher.
        if (best < 20.0) {
            slot = bi;
        } else {
            const int weaker = zones[bj].dScore < zones[bi].dScore ? bj : bi;
            if (zones[weaker].dScore > effective) return;
            slot = weaker;
        }
    }
    zones[slot] = c;
    zones[slot].dScore = effective;
    zones[slot].dwStamp = t0;
}

}  // namespace

void FitGearZonesReference(ZoneSet& zones, FitValues& fit, const std::uint32_t* map,
                           const FitDriver& driver) {
    const std::uint32_t t0 = driver.now();
    Refine(zones, map, t0, driver.draw);
    const UsedRect used = FindUsedRect(map);
    BandCheck(zones, used);
    if (driver.candidates > 0) {
        for (int n = 0; n < driver.candidates; ++n) {
            Place(zones, Candidate(map, used, driver.draw), used, t0);
        }
    } else {
        // Counting from 1 puts the first clock check after a full stride, not after the first
        // candidate.
        for (int n = 1; n <= kMaxSeedingCandidates; ++n) {
            Place(zones, Candidate(map, used, driver.draw), used, t0);
            if (n % kSeedingClockStride == 0 && !(driver.now() < t0 + kSeedingBudgetMs)) break;
        }
    }
    DeriveFit(zones, used, fit);
}

}  // namespace korvex::zones
