#pragma once
// The gear-zone search transcribed as the rules read, with the cell-by-cell
// scorer and square-root distances: the reference the fast search must agree
// with bit for bit (tests), and the baseline its speed is measured against
// (benchmarks). The program itself never runs it.
#include "zones/zone_fitter.h"

namespace korvex::zones {

void FitGearZonesReference(ZoneSet& zones, FitValues& fit, const std::uint32_t* map,
                           const FitDriver& driver);

}  // namespace korvex::zones
