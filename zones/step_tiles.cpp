// The three step pictures beside the panel.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::DrawStepTiles() {}

}  // namespace korvex
