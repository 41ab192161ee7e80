// H8 calibration sampling: taking, averaging and completing fitted sets.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SampleH8Calibration() {}

}  // namespace korvex
