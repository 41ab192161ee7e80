// Fitting eight gear zones on the trace map.
#include "shell/gear_shift_dlg.h"
#include "zones/zone_fitter.h"

namespace korvex {

void CZentraGearShiftDlg::FitGearZones(const std::uint32_t* map) {
    FitGearZones(zones::VisitedBits(map));
}

void CZentraGearShiftDlg::FitGearZones(const zones::VisitedBits& visited) {
    // The draws come straight from the generator, not through a DrawFn: a
    // time-boxed call takes up to 32,768 of them.
    zones::FitGearZones(
        m_zones, m_nFit, visited, m_rand, [this] { return m_ports.clock.TimeGetTime(); },
        m_options.fitCandidates);
}

}  // namespace korvex
