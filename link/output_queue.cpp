// Queuing output reports on the output ring.
#include "link/output_queue.h"

#include <algorithm>

#include "link/commands.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
// How long the user-interface thread waits for the writer to free a slot of a
// full ring before it gives up on a report: 20 pauses of 1 ms.
constexpr int kFullRingWaits = 20;
}  // namespace

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass,
                                            std::initializer_list<std::uint8_t> operands) {
    QueueOutputReport(reportClass,
                      std::span<const std::uint8_t>(operands.begin(), operands.size()));
}

std::size_t UsableOutputLength(const OutputRing& ring, std::size_t reportLength) {
    return std::min(ring.SlotBytes(), reportLength);
}

QueueResult PushOutputReport(OutputRing& ring, std::size_t reportLength, Clock& clock,
                             std::uint8_t reportClass, std::span<const std::uint8_t> operands) {
    if (!ring.Allocated()) return QueueResult::NoLink;
    if (UsableOutputLength(ring, reportLength) < 2 + operands.size()) return QueueResult::TooLong;
    // A full ring holds 63 unsent reports; writing the next slot would make it
    // look empty and lose them all. Give the writer a moment, then drop only
    // the new report.
    for (int wait = 0; ring.Full() && wait < kFullRingWaits; ++wait) clock.Sleep(1);
    if (ring.Full()) return QueueResult::RingFull;
    auto slot = ring.ProducerSlot();
    std::fill(slot.begin(), slot.end(), 0);
    slot[0] = contract::kOutputReportId;
    slot[1] = reportClass;
    std::copy(operands.begin(), operands.end(), slot.begin() + 2);
    ring.AdvanceWrite();
    return QueueResult::Queued;
}

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass,
                                            std::span<const std::uint8_t> operands) {
    switch (PushOutputReport(m_ppOutputRing, m_nOutputReportLength, m_ports.clock, reportClass,
                             operands)) {
        case QueueResult::Queued:
            break;
        case QueueResult::NoLink:
            DebugLine("no link: output report dropped (class %d)\n", reportClass);
            break;
        case QueueResult::TooLong:
            DebugLine(
                "output report too long for the link (%zu bytes, %zu allowed): dropped (class "
                "%d)\n",
                2 + operands.size(), UsableOutputLength(m_ppOutputRing, m_nOutputReportLength),
                reportClass);
            break;
        case QueueResult::RingFull:
            DebugLine("output ring full: report dropped (class %d)\n", reportClass);
            break;
    }
}

void CZentraGearShiftDlg::QueueCommand(Command row, std::initializer_list<int> values) {
    const BuiltCommand built = BuildCommand(row, AlternativeProduct(), values);
    if (built.clamped) {
        const CommandRow& info = CommandRowOf(row);
        DebugLine("%.*s: a value outside 0..255 was limited to that range\n",
                  static_cast<int>(info.name.size()), info.name.data());
    }
    QueueOutputReport(built.reportClass, built.Operands());
}

}  // namespace korvex
