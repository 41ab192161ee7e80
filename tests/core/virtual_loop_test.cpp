// The virtual-time message loop on its own: which handler runs when, what a
// sleeping handler lets happen, and how a run ends.
#include "manual_ports/virtual_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvex {
namespace {

class VirtualLoopTest : public ::testing::Test {
protected:
    VirtualLoopTest() {
        loop.GetHooks().pump = [this] { ++pumps; };
        loop.GetHooks().onTimer = [this](int id) { OnTimer(id); };
    }

    void OnTimer(int id) {
        log.push_back("timer " + std::to_string(id) + " at " + std::to_string(loop.Now()));
        if (onTimer) onTimer(id);
    }
    void Note(const std::string& what) {
        log.push_back(what + " at " + std::to_string(loop.Now()));
    }

    ManualClock clock;
    ManualTimers timers;
    VirtualLoop loop{clock, timers};
    std::vector<std::string> log;
    std::function<void(int)> onTimer;  // more for a test to do in a timer handler
    int pumps = 0;
};

using Log = std::vector<std::string>;

TEST_F(VirtualLoopTest, RunForFiresEveryDueTimerInTimeOrderUpToItsEnd) {
    timers.SetTimer(1, 30);
    timers.SetTimer(2, 20);
    // A timer started from another thread counts from when it is delivered.
    onTimer = [this](int id) {
        if (id == 2 && loop.Now() == 20) timers.PostSetTimer(3, 40);
    };
    EXPECT_EQ(loop.RunFor(60), VirtualLoop::End::Idle);
    EXPECT_EQ(log, (Log{"timer 2 at 20", "timer 1 at 30", "timer 2 at 40", "timer 1 at 60",
                        "timer 2 at 60", "timer 3 at 60"}));
    EXPECT_EQ(loop.Now(), 60u);
    EXPECT_EQ(clock.TimeGetTime(), 60u);
    EXPECT_EQ(timers.Due(1), 90u);
}

TEST_F(VirtualLoopTest, ASleepingHandlerHoldsTimersBackButNotTheOutsideOrThePump) {
    timers.SetTimer(1, 10);
    loop.At(25, [this] { Note("pulled"); });
    onTimer = [this](int) {
        if (loop.Now() == 10) {
            clock.Sleep(50);
            Note("woke");
        }
    };
    loop.RunFor(70);
    // The timer due at 20..60 fires once, late, as merged timer messages do.
    EXPECT_EQ(log, (Log{"timer 1 at 10", "pulled at 25", "woke at 60", "timer 1 at 60",
                        "timer 1 at 70"}));
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(clock.TotalSlept(), 50u);
}

TEST_F(VirtualLoopTest, OutsideEventsRunAtTheirTimeInTheOrderGiven) {
    loop.At(30, [this] { Note("b"); });
    loop.At(10, [this] { Note("a"); });
    loop.At(30, [this] { Note("c"); });
    loop.AdvanceTo(40);
    EXPECT_EQ(log, (Log{"a at 10", "b at 30", "c at 30"}));
    EXPECT_EQ(loop.Now(), 40u);
}

TEST_F(VirtualLoopTest, SleepWakesForEachReportTheDeviceHasDue) {
    std::vector<std::uint64_t> reports = {5, 12};
    std::vector<std::uint64_t> pumpedAt;
    loop.GetHooks().pump = [&] {
        pumpedAt.push_back(loop.Now());
        while (!reports.empty() && reports.front() <= loop.Now()) reports.erase(reports.begin());
    };
    loop.GetHooks().nextReport = [&] {
        return reports.empty() ? std::nullopt : std::optional<std::uint64_t>(reports.front());
    };
    clock.Sleep(20);
    EXPECT_EQ(pumpedAt, (std::vector<std::uint64_t>{0, 5, 12, 20}));
    EXPECT_TRUE(reports.empty());
}

struct RunCase {
    const char* name;
    std::uint32_t period;                 // of timer 1, started before the run
    std::optional<std::uint64_t> stopAt;  // the work hook stops the loop from here on
    VirtualLoop::End end;
    std::uint64_t endsAt;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class VirtualLoopRun : public VirtualLoopTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(VirtualLoopRun, EndsAsTheHooksSay) {
    const RunCase& c = GetParam();
    timers.SetTimer(1, c.period);
    loop.GetHooks().onTimer = [this](int id) {
        if (loop.Now() >= 100) timers.KillTimer(id);
    };
    loop.GetHooks().work = [&] {
        return c.stopAt && loop.Now() >= *c.stopAt ? VirtualLoop::Work::Stop
                                                   : VirtualLoop::Work::Idle;
    };
    loop.GetHooks().nextWork = [&] { return c.stopAt; };
    EXPECT_EQ(loop.Run(), c.end);
    EXPECT_EQ(loop.Now(), c.endsAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualLoopRun,
    ::testing::Values(
        // The work is due before the timer: the timer never fires.
        RunCase{"StoppedByTheWork", 40, 30, VirtualLoop::End::Stopped, 30},
        // The timer is killed at 120, and there is no work.
        RunCase{"NothingLeft", 40, std::nullopt, VirtualLoop::End::Idle, 120},
        // A timer of period 0 fires at one instant without end.
        RunCase{"TimerOfPeriodZero", 0, std::nullopt, VirtualLoop::End::Stuck, 0}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST_F(VirtualLoopTest, WorkGoesBeforeATimerDueAtTheSameInstant) {
    timers.SetTimer(1, 10);
    bool done = false;
    loop.GetHooks().work = [&] {
        if (loop.Now() < 10) return VirtualLoop::Work::Idle;
        if (!done) {
            done = true;
            Note("work");
            return VirtualLoop::Work::Handled;
        }
        return VirtualLoop::Work::Stop;
    };
    loop.GetHooks().nextWork = [] { return std::optional<std::uint64_t>(10); };
    EXPECT_EQ(loop.Run(), VirtualLoop::End::Stopped);
    EXPECT_EQ(log, (Log{"work at 10"}));
}

}  // namespace
}  // namespace korvex
