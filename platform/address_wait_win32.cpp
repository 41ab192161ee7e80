#include "platform/address_wait.h"
#include "platform/windows_api_win32.h"

namespace korvex {

// std::atomic<std::uint32_t> is the bare 32-bit word, lock-free, so its
// address is the word's.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

void WaitWhileEqual(const std::atomic<std::uint32_t>& counter, std::uint32_t expected) {
    // WaitOnAddress compares and sleeps as one step against WakeByAddressAll;
    // it may return spuriously, which the callers allow for.
    if (counter.load(std::memory_order_seq_cst) != expected) return;
    WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&counter), &expected, sizeof expected,
                  INFINITE);
}

void WakeAllWaiting(std::atomic<std::uint32_t>& counter) { WakeByAddressAll(&counter); }

}  // namespace korvex
