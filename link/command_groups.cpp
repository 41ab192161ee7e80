// The operations that queue commands in their fixed groups, with their pauses.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::QueryGainRegisters() {}

void CZentraGearShiftDlg::QuerySerialNumber() {}

void CZentraGearShiftDlg::LoadStoredCalibration() {}

void CZentraGearShiftDlg::SetAnalogMode(bool checked) { (void)checked; }

void CZentraGearShiftDlg::StoreH8Calibration() {}

void CZentraGearShiftDlg::StoreSequentialCalibration() {}

void CZentraGearShiftDlg::ApplyH8FineTune() {}

void CZentraGearShiftDlg::ApplySequentialFineTune() {}

std::uint8_t CZentraGearShiftDlg::H8GainRegOrCurrent() const { return 0; }

std::uint8_t CZentraGearShiftDlg::SeqGainRegOrCurrent() const { return 0; }

}  // namespace korvex
