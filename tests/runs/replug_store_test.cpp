// A calibration is stored only from lever work of the current link, done
// after the current calibration run began. Each row works the shifter
// through part of its steps, then replugs it, flips its mode switch or
// presses Adjust, and leaves the lever alone at rest while the window
// repaints now and then (a repaint runs the zone search as a tick does).
// Nothing may be written to the shifter's stored values after that.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"
#include "support/temp_folder.h"

namespace korvex::headless {
namespace {

using nlohmann::json;

// A scenario built step by step, keeping the virtual time its steps take.
class Script {
public:
    Script& Wait(std::uint64_t ms) { return Add({{"wait", ms}}, ms); }
    Script& Lever(const std::string& gate, std::uint64_t ms = 300) {
        return Add({{"lever", gate}, {"ms", ms}}, ms);
    }
    Script& Click(int id) { return Add({{"click", id}}, 0); }
    Script& Mode(const std::string& mode) { return Add({{"mode", mode}}, 0); }
    Script& Unplug() { return Add({{"unplug", true}}, 0); }
    Script& Plug() { return Add({{"plug", true}}, 0); }
    Script& Paint() { return Add({{"snapshot", "paint"}}, 0); }
    Script& Drag(int x1, int y1, int x2, int y2) {
        Add({{"mouse", "move"}, {"at", {x1, y1}}}, 0);
        return Add({{"drag", {{x1, y1}, {x2, y2}}}, {"ms", 200}}, 200);
    }

    // Every gate through once per round, from reverse at the start.
    Script& WorkTheGates(int rounds) {
        Lever("R", 400).Wait(15000);
        for (int r = 0; r < rounds; ++r) {
            for (const char* g : {"1", "2", "3", "4", "5", "6", "7", "R"}) Lever(g);
        }
        return Lever("N").Wait(4000);
    }
    // Each gate twice, back to neutral between.
    Script& TestTheGates() {
        for (const char* g : {"1", "2", "3", "4", "5", "6", "7", "R"}) {
            Lever(g).Lever("N").Lever(g).Lever("N");
        }
        return Wait(500);
    }
    // Hands off: the lever rests while the window repaints every 100 ms for
    // five seconds, then a wait for any store to come (one sample and three
    // quiet seconds, after the new link's gain has settled).
    Script& HandsOff() {
        for (int i = 0; i < 50; ++i) Wait(100).Paint();
        return Wait(6000);
    }
    // The virtual time the steps so far take.
    std::uint64_t Now() const { return m_now; }

    std::string Text(int reportIntervalMs) const {
        json scenario;
        scenario["shifter"] = {
            {"mode", "h8"}, {"noise", 1}, {"seed", 3}, {"report_interval_ms", reportIntervalMs}};
        scenario["steps"] = m_steps;
        return scenario.dump();
    }

private:
    Script& Add(json step, std::uint64_t ms) {
        m_steps.push_back(std::move(step));
        m_now += ms;
        return *this;
    }
    json m_steps = json::array();
    std::uint64_t m_now = 0;
};

// Reports that write the shifter's stored values: a register write (class 3)
// or the commit (class 0x0B).
bool WritesStoredValues(const std::string& out) {
    return out.rfind("01 03 ", 0) == 0 || out.rfind("01 0B ", 0) == 0;
}

struct Row {
    const char* name;
    // Builds the steps; returns the time from which nothing may be stored.
    std::uint64_t (*build)(Script&);
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

constexpr int kApply = 1013;
constexpr int kAdjust = 1011;

// Points at the even-gears limit line near the map's left edge and drags it.
Script& DragLimit(Script& s) { return s.Drag(22, 205, 22, 210).Wait(200); }

std::uint64_t Replug(Script& s) {
    s.Unplug().Wait(1000).Plug();
    const std::uint64_t from = s.Now();
    s.HandsOff();
    return from;
}

std::uint64_t ModeFlip(Script& s) {
    s.Mode("sequential").Wait(2000).Mode("h8");
    const std::uint64_t from = s.Now();
    s.HandsOff();
    return from;
}

const Row kRows[] = {
    {"ReplugAfterCalibration", [](Script& s) { return Replug(s.WorkTheGates(3)); }},
    {"ReplugAfterTest", [](Script& s) { return Replug(s.WorkTheGates(3).TestTheGates()); }},
    {"ReplugAfterFineTuneApplied",
     [](Script& s) {
         DragLimit(s.WorkTheGates(3).TestTheGates()).Click(kApply).Wait(500);
         return Replug(s);
     }},
    {"ReplugAfterFineTuneNotApplied",
     [](Script& s) { return Replug(DragLimit(s.WorkTheGates(3).TestTheGates())); }},
    {"ReplugAfterSkip", [](Script& s) { return Replug(s.Wait(2500).Click(kAdjust).Wait(1000)); }},
    {"AdjustAfterTest",
     [](Script& s) {
         s.WorkTheGates(3).TestTheGates().Click(kAdjust);
         const std::uint64_t from = s.Now();
         s.HandsOff();
         return from;
     }},
    {"ReplugAfterAdjust",
     [](Script& s) { return Replug(s.WorkTheGates(3).TestTheGates().Click(kAdjust).Wait(500)); }},
    {"ModeFlipAfterCalibration", [](Script& s) { return ModeFlip(s.WorkTheGates(3)); }},
    {"ModeFlipAfterTest", [](Script& s) { return ModeFlip(s.WorkTheGates(3).TestTheGates()); }},
};

using Timing = std::tuple<int, int>;  // report interval in ms, fit candidates

class NothingStoredWithoutLeverWork : public ::testing::TestWithParam<std::tuple<Row, Timing>> {};

TEST_P(NothingStoredWithoutLeverWork, AfterTheTrigger) {
    const Row& row = std::get<0>(GetParam());
    const int reportIntervalMs = std::get<0>(std::get<1>(GetParam()));
    const int fitCandidates = std::get<1>(std::get<1>(GetParam()));
    Script script;
    const std::uint64_t from = row.build(script);

    EnsureGuiApplication();
    korvex::testing::TempFolder snapshots;
    Scenario scenario;
    ScenarioError error;
    ASSERT_TRUE(ParseScenario(script.Text(reportIntervalMs), scenario, error))
        << error.line << ": " << error.message;
    RunOptions options;
    options.fitCandidates = fitCandidates;
    options.snapshotsDir = snapshots.Path().string();
    std::ostringstream events, errors;
    ASSERT_EQ(RunScenario(scenario, options, events, errors), 0) << errors.str();

    std::istringstream lines(events.str());
    int storesBefore = 0;
    for (std::string line; std::getline(lines, line);) {
        const json e = json::parse(line);
        if (!e.contains("out")) continue;
        if (!WritesStoredValues(e["out"].get<std::string>())) continue;
        if (e["t"].get<std::uint64_t>() < from) {
            ++storesBefore;
            continue;
        }
        ADD_FAILURE() << "stored at t=" << e["t"] << " ms with nobody at the lever (from " << from
                      << " ms on): " << e["out"];
        break;
    }
    // The rows that calibrate must have stored before the trigger, or the
    // run did not reach the state it is about.
    if (std::string(row.name).find("Skip") == std::string::npos) {
        EXPECT_GT(storesBefore, 0);
    }
}

// Status reports every 8 ms (the shifter's own rate) with the window's
// largest fit, and every 20 ms, which puts the report that shows the new gain
// alone in a tick before the clearing, with the headless default fit and the
// window's largest.
const Timing kTimings[] = {{8, 8192}, {20, 60}, {20, 8192}};

std::string RowName(const ::testing::TestParamInfo<std::tuple<Row, Timing>>& info) {
    const Timing& timing = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_every" +
           std::to_string(std::get<0>(timing)) + "ms_" + std::to_string(std::get<1>(timing)) +
           "candidates";
}

INSTANTIATE_TEST_SUITE_P(Rows, NothingStoredWithoutLeverWork,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::ValuesIn(kTimings)),
                         RowName);

}  // namespace
}  // namespace korvex::headless
