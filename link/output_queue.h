#pragma once
// Putting one output report on the output ring: the producer side shared by
// the dialog and the command-line session. User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/report_ring.h"
#include "platform/clock.h"

namespace korvex {

enum class QueueResult {
    Queued,
    NoLink,    // the ring has no slots: nothing may be written anywhere
    TooLong,   // the operands do not fit the link's output report
    RingFull,  // the writer did not free a slot in time: this report dropped
};

// Usable report length of a link: the ring's slots, at most reportLength.
std::size_t UsableOutputLength(const OutputRing& ring, std::size_t reportLength);

// Zeroes the slot at the write index, writes report id 1, the class and the
// operands, then hands it over. A full ring gets a moment (pauses on clock)
// for the writer before the new report is dropped.
QueueResult PushOutputReport(OutputRing& ring, std::size_t reportLength, Clock& clock,
                             std::uint8_t reportClass, std::span<const std::uint8_t> operands);

}  // namespace korvex
