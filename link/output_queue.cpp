// Queuing output reports on the output ring.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass, std::initializer_list<std::uint8_t> operands) { QueueOutputReport(reportClass, std::span<const std::uint8_t>(operands.begin(), operands.size())); }

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass, std::span<const std::uint8_t> operands) { (void)reportClass; (void)operands; }

}  // namespace korvex
