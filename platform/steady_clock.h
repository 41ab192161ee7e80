#pragma once
// The clock of the desktop program and the command-line actions: milliseconds
// of a monotonic clock since the clock was made, wrapping at 2^32 like any
// 32-bit millisecond counter. Sleep blocks the calling thread.
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace korvex {

class SteadyClock final : public Clock {
public:
    std::uint32_t TimeGetTime() override;
    void Sleep(std::uint32_t ms) override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace korvex
