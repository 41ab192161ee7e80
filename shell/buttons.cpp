// The Adjust, ReTest, Apply and Analog Mode handlers.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::OnAdjust() {}

void CZentraGearShiftDlg::OnReTest() {}

void CZentraGearShiftDlg::OnApply() {}

void CZentraGearShiftDlg::OnAnalogMode() {}

}  // namespace korvex
