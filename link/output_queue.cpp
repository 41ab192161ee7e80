// Queuing output reports on the output ring.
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

void CZentraGearShiftDlg::QueueOutputReport(std::uint8_t reportClass,
                                            std::span<const std::uint8_t> operands) {
    OutputRing& ring = m_ppOutputRing;
    // Without a link there are no slots: nothing may be written anywhere.
    if (!ring.Allocated()) {
        DebugLine("no link: output report dropped (class %d)\n", reportClass);
        return;
    }
    const std::size_t length = std::min(ring.SlotBytes(), m_nOutputReportLength);
    if (length < 2 + operands.size()) {
        DebugLine(
            "output report too long for the link (%zu bytes, %zu allowed): dropped (class %d)\n",
            2 + operands.size(), length, reportClass);
        return;
    }
    // A full ring holds 63 unsent reports; writing the next slot would make it
    // look empty and lose them all. Give the writer a moment, then drop only
    // the new report.
    for (int wait = 0; ring.Full() && wait < kFullRingWaits; ++wait) m_ports.clock.Sleep(1);
    if (ring.Full()) {
        DebugLine("output ring full: report dropped (class %d)\n", reportClass);
        return;
    }
    auto slot = ring.ProducerSlot();
    std::fill(slot.begin(), slot.end(), 0);
    slot[0] = contract::kOutputReportId;
    slot[1] = reportClass;
    std::copy(operands.begin(), operands.end(), slot.begin() + 2);
    ring.AdvanceWrite();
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
