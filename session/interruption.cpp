/*
 * Keeps one process-wide flag that, once raised, stays raised for every later poll until it is
 * cleared.
 */
#include "session/interruption.h"

#include <atomic>

namespace korvex::session {

namespace {
std::atomic<bool> g_interrupted{false};
// A lock-based atomic could deadlock a handler that interrupts the lock's holder.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

// Relaxed order suffices because the flag publishes no other data.
void RequestInterruption() { g_interrupted.store(true, std::memory_order_relaxed); }
bool InterruptionRequested() { return g_interrupted.load(std::memory_order_relaxed); }
void ClearInterruption() { g_interrupted.store(false, std::memory_order_relaxed); }

}  // namespace korvex::session
