// Dragging the boundary lines in the fine-tune steps.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::OnMouseMove(unsigned flags, int x, int y) { (void)flags; (void)x; (void)y; }

void CZentraGearShiftDlg::OnLButtonDown(unsigned flags, int x, int y) { (void)flags; (void)x; (void)y; }

void CZentraGearShiftDlg::OnLButtonUp(unsigned flags, int x, int y) { (void)flags; (void)x; (void)y; }

void CZentraGearShiftDlg::ApplyTuneLimits() {}

}  // namespace korvex
