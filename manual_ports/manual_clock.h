#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace korvex {

// A clock that only moves when told to. Sleep advances it; an optional hook
// runs after each advance so a virtual-time runner can move reports while the
// user-interface thread "sleeps".
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t TimeGetTime() override { return m_now.load(std::memory_order_acquire); }
    void Sleep(std::uint32_t ms) override {
        m_slept += ms;
        if (m_sleepHook) {
            m_sleepHook(ms);
        } else {
            Advance(ms);
        }
    }
    void Advance(std::uint32_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }
    void Set(std::uint32_t now) { m_now.store(now, std::memory_order_release); }
    // Replaces the plain advance of Sleep; the hook must advance the clock.
    void SetSleepHook(std::function<void(std::uint32_t)> hook) { m_sleepHook = std::move(hook); }
    std::uint64_t TotalSlept() const { return m_slept; }

private:
    std::atomic<std::uint32_t> m_now;
    std::uint64_t m_slept = 0;
    std::function<void(std::uint32_t)> m_sleepHook;
};

}  // namespace korvex
