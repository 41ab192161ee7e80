/*
 * Reads elapsed milliseconds off the standard monotonic clock and blocks through the standard
 * thread sleep.
 */
#include "platform/steady_clock.h"

#include <thread>

namespace korvex {

std::uint32_t SteadyClock::TimeGetTime() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - m_start)
                        .count();
    // Keeps the low 32 bits: 4294967301 ms reads as 5.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void SteadyClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace korvex
