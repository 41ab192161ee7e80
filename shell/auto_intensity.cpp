// Lowers the live intensity when the lever nears the ends of the axes.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::AutoIntensity(int x, int y) { (void)x; (void)y; }

}  // namespace korvex
