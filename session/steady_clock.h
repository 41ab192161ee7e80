/*
 * Counts milliseconds from each object's construction, so readings from two clocks cannot be
 * compared.
 */
#pragma once
// The monotonic millisecond clock of a command-line session (no toolkit).
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/clock.h"

namespace korvex::session {

class SteadyClock final : public Clock {
public:
    std::uint32_t TimeGetTime() override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_start);
        // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction still gives correct
        // shorter intervals across it.
        return static_cast<std::uint32_t>(ms.count());
    }
    void Sleep(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace korvex::session
