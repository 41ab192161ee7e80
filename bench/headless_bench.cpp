// Headless runs of lever work in virtual time, as the program runs them for
// a scenario: how many times faster than real time, in H8 mode (the gear-zone
// search on every display call, 60 candidates each) and in sequential mode.
// KORVEX_BENCH_MINUTES sets the virtual length of a run (default 10).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <streambuf>
#include <string>

#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"

namespace korvex::headless {
namespace {

class Discard : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
};

// CPU time of the process: the run is single-threaded, and a busy machine
// should not count against it.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Minutes() {
    const char* text = std::getenv("KORVEX_BENCH_MINUTES");
    const int m = text ? std::atoi(text) : 0;
    return m > 0 ? m : 10;
}

// Linked at 2.5 s, then the lever through every gate of the mode, 300 ms a
// move, until the run's length is reached.
std::string LeverWork(bool sequential, int minutes) {
    const char* h8[] = {"1", "2", "3", "4", "5", "6", "7", "R", "N"};
    const char* seq[] = {"-", "N", "+", "N"};
    std::string text = std::string("{\"shifter\": {\"mode\": \"") +
                       (sequential ? "sequential" : "h8") +
                       "\", \"noise\": 1, \"seed\": 3}, \"steps\": [{\"wait\": 2500}";
    const int moves = (minutes * 60000 - 2500) / 300;
    for (int i = 0; i < moves; ++i) {
        text += ", {\"lever\": \"";
        text += sequential ? seq[i % 4] : h8[i % 9];
        text += "\", \"ms\": 300}";
    }
    return text + "]}";
}

void RunLeverWork(benchmark::State& state, bool sequential) {
    EnsureGuiApplication();
    const int minutes = Minutes();
    Scenario scenario;
    ScenarioError error;
    if (!ParseScenario(LeverWork(sequential, minutes), scenario, error)) {
        state.SkipWithError(error.message.c_str());
        return;
    }
    double spent = 0;
    for (auto _ : state) {
        Discard sink;
        std::ostream events(&sink), errors(&sink);
        const double start = CpuSeconds();
        const int status = RunScenario(scenario, RunOptions{}, events, errors);
        spent += CpuSeconds() - start;
        if (status != 0) state.SkipWithError("the run failed");
    }
    const double perRun = spent / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = minutes * 60.0 / perRun;
    state.counters["virtual_minutes"] = minutes;
}

void BM_HeadlessLeverWorkH8(benchmark::State& s) { RunLeverWork(s, false); }
void BM_HeadlessLeverWorkSequential(benchmark::State& s) { RunLeverWork(s, true); }
BENCHMARK(BM_HeadlessLeverWorkH8)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_HeadlessLeverWorkSequential)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace korvex::headless
