// Finding the shifter and opening the link.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::DetectDevice() {}

bool CZentraGearShiftDlg::EnumDevicesCallback(const HidDeviceInfo& device) { (void)device; return true; }

void CZentraGearShiftDlg::SignalDeviceLost() {}

}  // namespace korvex
