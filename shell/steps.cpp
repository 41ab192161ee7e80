// The step state word: set step and the serial byte update.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::SetStepSeq(std::uint8_t v) { (void)v; }

void CZentraGearShiftDlg::SetStepH8(std::uint8_t v) { (void)v; }

void CZentraGearShiftDlg::UpdateSerialByte(std::uint32_t serial) { (void)serial; }

}  // namespace korvex
