#include "platform/address_wait.h"

namespace korvex {

void WaitWhileEqual(const std::atomic<std::uint32_t>& counter, std::uint32_t expected) {
    counter.wait(expected, std::memory_order_seq_cst);
}

void WakeAllWaiting(std::atomic<std::uint32_t>& counter) { counter.notify_all(); }

}  // namespace korvex
