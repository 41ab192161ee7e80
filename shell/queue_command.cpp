// The dialog's queueing of output reports on its link, with the diagnostic
// line of each report that could not be queued.
#include "shell/gear_shift_dlg.h"

namespace korvex {

// Both QueueOutputReport forms end in one call to the link, whose result NoteQueued turns into a
// debug line if the report was dropped; callers get no result back.
void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass,
                                            std::initializer_list<std::uint8_t> operands) {
    // The explicit span selects the other overload; it only views the caller's list, which
    // outlives this call.
    QueueOutputReport(reportClass,
                      std::span<const std::uint8_t>(operands.begin(), operands.size()));
}

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass,
                                            std::span<const std::uint8_t> operands) {
    NoteQueued(reportClass, operands.size(), m_link.QueueReport(reportClass, operands));
}

void CZentraGearShiftDlg::NoteQueued(std::uint8_t reportClass, std::size_t operandCount,
                                     QueueResult result) {
    switch (result) {
        case QueueResult::Queued:
            break;
        case QueueResult::NoLink:
            DebugLine("no link: output report dropped (class %d)\n", reportClass);
            break;
        case QueueResult::TooLong:
            // The size shown is the operand count plus 2, so 5 operands are logged as 7 bytes.
            DebugLine(
                "output report too long for the link (%zu bytes, %zu allowed): dropped (class "
                "%d)\n",
                2 + operandCount, UsableOutputLength(m_link.Output(), m_link.OutputReportLength()),
                reportClass);
            break;
        case QueueResult::RingFull:
            DebugLine("output ring full: report dropped (class %d)\n", reportClass);
            break;
    }
}

void CZentraGearShiftDlg::QueueCommand(Command row, std::initializer_list<int> values) {
    // The product facts are fetched on each call, so a product id that arrives later affects only
    // commands queued after it.
    m_link.QueueCommand(row, Product(), values);
}

}  // namespace korvex
