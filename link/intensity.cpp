// The gain label and the live intensity.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::UpdateGainLabel(int code) { (void)code; }

void CZentraGearShiftDlg::SetIntensity(int value) { (void)value; }

}  // namespace korvex
