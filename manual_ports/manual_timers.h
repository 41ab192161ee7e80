#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/timers.h"

namespace korvex {

// Timer table for tests and virtual-time runs. Due times count on the table's
// own 64-bit millisecond counter (so they never wrap), which the driver moves
// along with its clock through SetNow.
class ManualTimers final : public TimerHost {
public:
    struct Timer {
        std::uint32_t period = 0;
        std::uint64_t due = 0;
    };

    void SetTimer(int id, std::uint32_t periodMs) override {
        std::lock_guard lock(m_mutex);
        m_timers[id] = Timer{periodMs, Now() + periodMs};
        m_log.push_back({id, periodMs});
    }
    void KillTimer(int id) override {
        std::lock_guard lock(m_mutex);
        m_timers.erase(id);
    }
    void PostSetTimer(int id, std::uint32_t periodMs) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({id, periodMs});
    }

    // Applies timer starts posted from other threads (as the window's message
    // queue would).
    void DeliverPosted() {
        std::vector<std::pair<int, std::uint32_t>> posted;
        {
            std::lock_guard lock(m_mutex);
            posted.swap(m_posted);
        }
        for (auto [id, period] : posted) SetTimer(id, period);
    }

    bool Running(int id) const {
        std::lock_guard lock(m_mutex);
        return m_timers.count(id) != 0;
    }
    std::optional<std::uint32_t> Period(int id) const {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return std::nullopt;
        return it->second.period;
    }
    std::optional<std::uint64_t> Due(int id) const {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return std::nullopt;
        return it->second.due;
    }
    // The earliest due timer (lowest id on a tie).
    std::optional<std::pair<int, std::uint64_t>> NextDue() const {
        std::lock_guard lock(m_mutex);
        std::optional<std::pair<int, std::uint64_t>> best;
        for (auto& [id, t] : m_timers) {
            if (!best || t.due < best->second) best = std::pair{id, t.due};
        }
        return best;
    }
    // Marks a timer as fired: its next due time is one period later.
    void Rearm(int id) {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find(id);
        if (it != m_timers.end()) it->second.due = Now() + it->second.period;
    }
    bool HasPosted() const {
        std::lock_guard lock(m_mutex);
        return !m_posted.empty();
    }
    // Every SetTimer call so far: (id, period).
    const std::vector<std::pair<int, std::uint32_t>>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    void SetNow(std::uint64_t now) {
        std::lock_guard lock(m_mutex);
        m_now = now;
    }

private:
    std::uint64_t Now() const { return m_now; }

    std::uint64_t m_now = 0;
    mutable std::mutex m_mutex;
    std::map<int, Timer> m_timers;
    std::vector<std::pair<int, std::uint32_t>> m_posted;
    std::vector<std::pair<int, std::uint32_t>> m_log;
};

}  // namespace korvex
