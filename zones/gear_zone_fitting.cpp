// Fitting eight gear zones on the trace map.
#include "shell/gear_shift_dlg.h"
#include "zones/zone_fitter.h"

namespace korvex {

void CZentraGearShiftDlg::FitGearZones(const std::uint32_t* map) {
    FitGearZones(zones::VisitedBits(map));
}

void CZentraGearShiftDlg::FitGearZones(const zones::VisitedBits& visited) {
    zones::FitDriver driver{
        [this] { return Rand15(); },
        [this] { return m_ports.clock.TimeGetTime(); },
        m_options.fitCandidates,
    };
    zones::FitGearZones(m_zones, m_nFit, visited, driver);
}

}  // namespace korvex
