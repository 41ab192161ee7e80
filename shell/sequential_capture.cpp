// Measures the sequential boundaries from the lever travel and rest.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SequentialCapture(int x, int y) { (void)x; (void)y; }

}  // namespace korvex
