#pragma once
// A sleeping wait on a 32-bit counter that cannot miss its wake-up: the
// rings' consumers sleep here. Linux: std::atomic's wait and notify (a
// futex). Windows: WaitOnAddress and WakeByAddressAll, because the wait of
// GCC 12's library there is not built on them and lost wake-ups.
#include <atomic>
#include <cstdint>

namespace korvex {

// Returns once the counter no longer holds expected (at once if it does not
// now); may return early, so callers look again.
void WaitWhileEqual(const std::atomic<std::uint32_t>& counter, std::uint32_t expected);

// Wakes every thread in WaitWhileEqual on the counter (after changing it).
void WakeAllWaiting(std::atomic<std::uint32_t>& counter);

}  // namespace korvex
