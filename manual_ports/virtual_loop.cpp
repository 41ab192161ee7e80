/*
 * Runs timers, outside events and link reports on one thread by jumping virtual time from one due
 * moment to the next. Run and RunFor pump, handle at most one message, and start over; only when
 * nothing is left at this instant do they move time. Every forward step ends in SetNow, which
 * keeps the loop's counter, the clock and the timer table together.
 */
#include "manual_ports/virtual_loop.h"

#include <algorithm>
#include <utility>

namespace korvex {
namespace {

void KeepEarlier(std::optional<std::uint64_t>& best, std::optional<std::uint64_t> t) {
    if (t && (!best || *t < *best)) best = t;
}

}  // namespace

VirtualLoop::VirtualLoop(ManualClock& clock, ManualTimers& timers)
    : m_clock(clock), m_timers(timers) {
    // The hook holds a pointer to this loop, so the clock must not sleep after the loop is gone.
    m_clock.SetSleepHook([this](std::uint32_t ms) { SleepFor(ms); });
}

// Unlike SetNow, this can move time backwards. Outside events stay queued, and those before t run
// at the next advance.
void VirtualLoop::Restart(std::uint64_t t) {
    m_now = t;
    m_clock.Set(static_cast<std::uint32_t>(t));
    m_timers.SetNow(t);
    m_callsThisInstant = 0;
}

void VirtualLoop::At(std::uint64_t t, std::function<void()> event) {
    m_outside.emplace(t, std::move(event));
}

void VirtualLoop::AdvanceTo(std::uint64_t t) {
    while (!m_outside.empty() && m_outside.begin()->first <= t) {
        // Taken out of the map before it runs, so an event that sleeps or adds others can re-enter
        // here without running twice.
        auto event = m_outside.extract(m_outside.begin());
        SetNow(event.key());
        event.mapped()();
    }
    SetNow(t);
}

void VirtualLoop::SetNow(std::uint64_t t) {
    // Time does not go back: an overdue event runs at the present time, and the call count
    // survives.
    if (t <= m_now) return;
    // The clock wraps as a 32-bit millisecond counter does; the loop's own
    // counter and the timer table's do not.
    m_clock.Advance(static_cast<std::uint32_t>(t - m_now));
    m_now = t;
    m_timers.SetNow(m_now);
    m_callsThisInstant = 0;
}

void VirtualLoop::Pump() {
    if (m_hooks.pump) m_hooks.pump();
}

std::optional<std::uint64_t> VirtualLoop::NextOutside() const {
    std::optional<std::uint64_t> next;
    if (m_hooks.nextReport) next = m_hooks.nextReport();
    if (!m_outside.empty()) KeepEarlier(next, std::max(m_now, m_outside.begin()->first));
    return next;
}

void VirtualLoop::SleepFor(std::uint32_t ms) {
    const std::uint64_t end = m_now + ms;
    for (;;) {
        Pump();
        const auto next = NextOutside();
        if (!next || *next >= end) break;
        // At least one millisecond per round, so a report that stays due cannot hold the sleep at
        // one instant.
        AdvanceTo(std::max(*next, m_now + 1));
    }
    AdvanceTo(end);
    // Takes in reports that fell due at the very end of the sleep.
    Pump();
}

bool VirtualLoop::FireDueTimer() {
    m_timers.DeliverPosted();
    const auto due = m_timers.NextDue();
    if (!due || due->second > m_now) return false;
    // Rearmed before the handler, so the handler's own KillTimer or SetTimer has the last word.
    // Missed periods are not made up: a 10 ms timer due at 100 but fired at 135 is next due at
    // 145.
    m_timers.Rearm(due->first);
    if (m_hooks.onTimer) m_hooks.onTimer(due->first);
    return true;
}

bool VirtualLoop::CountCall() { return ++m_callsThisInstant <= kMaxCallsPerInstant; }

VirtualLoop::End VirtualLoop::RunFor(std::uint32_t ms) {
    const std::uint64_t end = m_now + ms;
    for (;;) {
        Pump();
        if (FireDueTimer()) {
            if (!CountCall()) return End::Stuck;
            continue;
        }
        auto next = NextOutside();
        if (auto due = m_timers.NextDue()) KeepEarlier(next, due->second);
        // Work due exactly at end still runs: a 10 ms timer set at 0 fires at 10, 20 and 30 in
        // RunFor(30).
        if (!next || *next > end) break;
        AdvanceTo(*next);
    }
    AdvanceTo(end);
    return End::Idle;
}

VirtualLoop::End VirtualLoop::Run() {
    for (;;) {
        Pump();
        const Work work = m_hooks.work ? m_hooks.work() : Work::Idle;
        if (work == Work::Stop) return End::Stopped;
        // A timer fires only when the work hook handled nothing, and the next round pumps again
        // before either gets another turn.
        if (work == Work::Handled || FireDueTimer()) {
            if (!CountCall()) return End::Stuck;
            continue;
        }
        auto next = NextOutside();
        if (auto due = m_timers.NextDue()) KeepEarlier(next, due->second);
        if (m_hooks.nextWork) KeepEarlier(next, m_hooks.nextWork());
        if (!next) return End::Idle;
        AdvanceTo(std::max(*next, m_now + 1));
    }
}

}  // namespace korvex
