// The frame's decisions, handed to the calibrator: the gear-zone search and
// the H8 sampling.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::FitGearZones(const std::uint32_t* map) {
    FitGearZones(zones::VisitedBits(map));
}

void CZentraGearShiftDlg::FitGearZones(const zones::VisitedBits& visited) {
    m_calibrator.FitZones(visited, m_options.fitCandidates, *this);
}

void CZentraGearShiftDlg::SampleH8Calibration() { Apply(m_calibrator.SampleH8(*this)); }

}  // namespace korvex
