// Fitting eight gear zones on the trace map.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::FitGearZones(const std::uint32_t* map) {
    FitGearZones(zones::VisitedBits(map));
}

void CZentraGearShiftDlg::FitGearZones(const zones::VisitedBits& visited) {
    m_calibrator.Zones().Fit(
        visited, [this] { return m_ports.clock.TimeGetTime(); }, m_options.fitCandidates);
}

}  // namespace korvex
