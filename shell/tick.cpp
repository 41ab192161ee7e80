// Timer dispatch, the 40 ms tick and the decoding of input reports.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::OnTimer(int id) { (void)id; }

void CZentraGearShiftDlg::Tick() {}

bool CZentraGearShiftDlg::HandleStatusReport(const std::uint8_t* report) { (void)report; return true; }

void CZentraGearShiftDlg::HandleRegisterReply(const std::uint8_t* report) { (void)report; }

void CZentraGearShiftDlg::LinkStart() {}

void CZentraGearShiftDlg::CaptureRestart() {}

void CZentraGearShiftDlg::ResetTestProgress() {}

}  // namespace korvex
