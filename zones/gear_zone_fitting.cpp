// Fitting eight gear zones on the trace map.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::FitGearZones(const std::uint32_t* map) { (void)map; }

}  // namespace korvex
