#pragma once
// The gear-zone fit of one link: the eight zones found so far, the values
// derived from them, and the search's draws (from state 1, never seeded, so
// a run is the same every time).
#include "zones/lcg15.h"
#include "zones/visited_bits.h"
#include "zones/zone_fitter.h"

namespace korvex {

class ZoneFit {
public:
    // One fitting call on the visited cells; candidates 0 means the time box
    // on the clock, else that many seeding candidates.
    void Fit(const zones::VisitedBits& visited, const zones::ClockFn& now, int candidates) {
        zones::FitGearZones(m_zones, m_nFit, visited, m_rand, now, candidates);
    }

    const zones::ZoneSet& Zones() const { return m_zones; }
    const zones::FitValues& Fitted() const { return m_nFit; }

    // A calibration run begins: the zones go, the search starts over.
    void ClearZones() { m_zones.fill(GEAR_ZONE{}); }
    // A new link: no values derived yet either.
    void ClearFitted() { m_nFit.fill(0); }

    // Puts the fit in a given state (tests, fuzz inputs).
    void Set(const zones::ZoneSet& zones, const zones::FitValues& fitted) {
        m_zones = zones;
        m_nFit = fitted;
    }

private:
    zones::ZoneSet m_zones{};
    zones::FitValues m_nFit{};
    zones::Lcg15 m_rand;
};

}  // namespace korvex
