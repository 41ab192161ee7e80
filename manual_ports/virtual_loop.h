#pragma once
// The user-interface thread's message loop in virtual time, on one thread: a
// manual clock and timer table moved together, due timers fired in time
// order, and a sleeping handler that blocks the loop while time passes and
// the link's other threads (the pump hook) still move reports. Nothing
// depends on the machine's speed, so a run replays the same way every time.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"

namespace korvex {

class VirtualLoop {
public:
    // What the work hook did at this instant.
    enum class Work { Idle, Handled, Stop };
    // Why Run returned.
    enum class End {
        Stopped,  // the work hook stopped it
        Idle,     // nothing is scheduled any more
        Stuck,    // one instant took kMaxCallsPerInstant handler calls
    };

    // Handler calls at one virtual instant before the loop is declared stuck
    // (for example a timer started with period 0 firing forever).
    static constexpr int kMaxCallsPerInstant = 1000000;

    // How the loop's users differ; every hook may be left empty.
    struct Hooks {
        // What the link's reader and writer would have done by now.
        std::function<void()> pump;
        // When the device next has a report for the pump.
        std::function<std::optional<std::uint64_t>()> nextReport;
        // The dialog's handler of a timer message.
        std::function<void(int)> onTimer;
        // Messages other than timers (a script, a device change), handled
        // before the due timers; one call handles at most one of them.
        std::function<Work()> work;
        // When the work hook next has something to do.
        std::function<std::optional<std::uint64_t>()> nextWork;
    };

    // Takes over the clock's sleep: a sleeping handler blocks the loop.
    VirtualLoop(ManualClock& clock, ManualTimers& timers);
    VirtualLoop(const VirtualLoop&) = delete;
    VirtualLoop& operator=(const VirtualLoop&) = delete;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Hooks& GetHooks() { return m_hooks; }
    ManualClock& Clock() { return m_clock; }
    ManualTimers& Timers() { return m_timers; }

    // Virtual milliseconds on the loop's own counter (it never wraps).
    std::uint64_t Now() const { return m_now; }
    // Puts the counter, the clock and the timer table at t, as a fresh start.
    void Restart(std::uint64_t t);

    // Something outside the user-interface thread at t (a device plugged or
    // pulled): it happens as time passes t, even inside a handler's sleep.
    // Events at the same time keep the order they were given in.
    void At(std::uint64_t t, std::function<void()> event);

    // Moves time to t, running the outside events on the way; no timer fires.
    void AdvanceTo(std::uint64_t t);
    void Advance(std::uint32_t ms) { AdvanceTo(m_now + ms); }

    // The user-interface thread is blocked for ms: time passes and the link
    // moves reports, but no message is handled.
    void SleepFor(std::uint32_t ms);

    // Fires the earliest timer due by now; false when none is due.
    bool FireDueTimer();

    // The loop for ms with no other work: every timer falling due on the way
    // fires at its time, in time order. Idle, or Stuck when a timer kept
    // firing at one instant (time then stops there).
    End RunFor(std::uint32_t ms);

    // The loop until the work hook stops it, nothing is scheduled any more or
    // one instant takes too many handler calls.
    End Run();

private:
    void Pump();
    void SetNow(std::uint64_t t);
    // After a handler call: false once the instant has taken too many.
    bool CountCall();
    // The earliest of the next report and the next outside event.
    std::optional<std::uint64_t> NextOutside() const;

    ManualClock& m_clock;
    ManualTimers& m_timers;
    Hooks m_hooks;
    std::uint64_t m_now = 0;
    int m_callsThisInstant = 0;
    std::multimap<std::uint64_t, std::function<void()>> m_outside;
};

}  // namespace korvex
