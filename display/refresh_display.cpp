// RefreshDisplay: the order of work of one display call.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::RefreshDisplay(bool force, int x, int y) { (void)force; (void)x; (void)y; }

void CZentraGearShiftDlg::UpdateLabel(int id, const std::string& text) { if (m_ports.controls.GetText(id) != text) m_ports.controls.SetText(id, text); }

}  // namespace korvex
