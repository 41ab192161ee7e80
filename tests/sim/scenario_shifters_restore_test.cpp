// What the shifter itself holds always restores: for the shifter of every
// scenario (and the simulated shifter's defaults of both products), --save
// then --restore of the saved file is accepted and reads back the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/actions.h"
#include "headless/scenario.h"
#include "platform/steady_clock.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// KORVEX_SOURCE_DIR wins when set. Otherwise three parent steps strip the file name, sim and tests
// from this file's path, leaving the folder that holds scenarios.
fs::path SourceDir() {
    if (const char* dir = std::getenv("KORVEX_SOURCE_DIR")) return dir;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

struct Shifter {
    std::string name;
    sim::ShifterConfig config;
};

// Starts with the two built-in defaults, then adds one entry per .json file. directory_iterator
// throws if the folder is missing.
std::vector<Shifter> EveryScenarioShifter() {
    std::vector<Shifter> shifters{{"default main", {}},
                                  {"default alternative", sim::AlternativeProductConfig()}};
    for (const auto& entry : fs::directory_iterator(SourceDir() / "scenarios")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        headless::Scenario scenario;
        headless::ScenarioError error;
        // EXPECT rather than ASSERT, because ASSERT needs a void function. A scenario that fails
        // to parse marks the test failed, yet is still added below.
        EXPECT_TRUE(headless::ParseScenario(text.str(), scenario, error))
            << entry.path() << ":" << error.line << ": " << error.message;
        // Overrides the scenario's own setting, so the tool has a connected shifter to work on.
        scenario.shifter.attached = true;
        shifters.push_back({entry.path().filename().string(), scenario.shifter});
    }
    return shifters;
}

// Returns the tool's exit status and replaces err with this run's error text; normal output is
// dropped.
int RunTool(sim::SimulatedHidHost& host, SteadyClock& clock, std::vector<std::string> args,
            const std::string& dataHome, std::string& err) {
    // Taken by value, so adding the program name in front leaves the caller's list alone.
    args.insert(args.begin(), "korvex-tool");
    std::ostringstream out, errors;
    cli::CliContext context{host, clock, nullptr, out, errors, "9.9.9", 2000};
    context.dataHome = dataHome;
    const int status = cli::RunCliRequest(cli::ParseCliRequest(args), context);
    err = errors.str();
    return status;
}

TEST(ScenarioShifters, WhatTheShifterHoldsRestores) {
    const auto shifters = EveryScenarioShifter();
    // The two defaults are always present, so a count of 3 proves at least one scenario was found.
    ASSERT_GT(shifters.size(), 2u) << "no scenario found under " << SourceDir();
    for (const Shifter& s : shifters) {
        SCOPED_TRACE(s.name);
        SteadyClock clock;
        // Clock, host, shifter and folder are new for each entry, so no state carries over.
        sim::SimulatedHidHost host(clock);
        auto shifter = std::make_shared<sim::SimulatedShifter>(s.config, clock);
        host.Add(shifter);
        testing::TempFolder folder;
        const std::string file = (folder / "cal.json").string();
        const std::string data = (folder / "data").string();
        std::string err;
        // Without a saved file the restore means nothing, so a failure here ends the whole test.
        ASSERT_EQ(RunTool(host, clock, {"--save", file}, data, err), 0) << err;
        const auto before = shifter->Stored();
        // The status must be checked too: a refused restore that wrote nothing would leave both
        // snapshots equal.
        EXPECT_EQ(RunTool(host, clock, {"--restore", file}, data, err), 0) << err;
        const auto after = shifter->Stored();
        EXPECT_EQ(after.h8, before.h8);
        EXPECT_EQ(after.sequential, before.sequential);
        EXPECT_EQ(after.h8Gain, before.h8Gain);
        EXPECT_EQ(after.sequentialGain, before.sequentialGain);
    }
}

}  // namespace
}  // namespace korvex
