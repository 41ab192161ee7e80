// Ending a link.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::CloseLink() {}

}  // namespace korvex
