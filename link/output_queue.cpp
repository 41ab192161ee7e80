// Queuing output reports on the output ring.
#include "link/output_queue.h"

#include <algorithm>

#include "link/shifter_contract.h"

namespace korvex {

namespace {
// How long the user-interface thread waits for the writer to free a slot of a
// full ring before it gives up on a report: 20 pauses of 1 ms.
constexpr int kFullRingWaits = 20;
}  // namespace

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

}  // namespace korvex
