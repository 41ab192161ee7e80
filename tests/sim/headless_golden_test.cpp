// Every scenario in scenarios/ against the event log it is known to give
// (scenarios/<name>.events.jsonl), byte for byte: a change meant only to make
// the program faster cannot change what it does unnoticed.
//
// After a deliberate change of behaviour, regenerate the logs with
//   KORVEX_UPDATE_GOLDEN=1 ctest --preset dev -R HeadlessGolden
// and review the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"

namespace korvex::headless {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
    if (const char* dir = std::getenv("KORVEX_SOURCE_DIR")) return dir;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ScenarioNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Updating() {
    const char* update = std::getenv("KORVEX_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

// The first line where two logs part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "the logs differ only in their last newline";
        if (!moreA || !moreB || la != lb) {
            return "line " + std::to_string(line) + "\n  golden: " + (moreA ? la : "(end)") +
                   "\n  now:    " + (moreB ? lb : "(end)");
        }
    }
}

// The log of one scenario, run with the options the command line gives
// without any (scale 1, 60 candidates per fit).
std::string RunLog(const fs::path& file) {
    EnsureGuiApplication();
    Scenario scenario;
    ScenarioError error;
    EXPECT_TRUE(ParseScenario(ReadFile(file), scenario, error))
        << file << ":" << error.line << ": " << error.message;
    std::ostringstream events, errors;
    EXPECT_EQ(RunScenario(scenario, RunOptions{}, events, errors), 0) << errors.str();
    return events.str();
}

TEST(HeadlessGolden, EveryScenarioGivesItsGoldenLog) {
    const fs::path dir = SourceDir() / "scenarios";
    const std::vector<std::string> names = ScenarioNames(dir);
    ASSERT_FALSE(names.empty()) << "no scenario found in " << dir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path golden = dir / (name + ".events.jsonl");
        const std::string log = RunLog(dir / (name + ".json"));
        ASSERT_FALSE(log.empty());
        if (Updating()) {
            std::ofstream(golden, std::ios::binary | std::ios::trunc) << log;
            EXPECT_EQ(ReadFile(golden), log) << "could not write " << golden;
            continue;
        }
        ASSERT_TRUE(fs::exists(golden))
            << golden << " is missing; make it with KORVEX_UPDATE_GOLDEN=1";
        const std::string expected = ReadFile(golden);
        EXPECT_TRUE(expected == log) << FirstDifference(expected, log);
    }
}

}  // namespace
}  // namespace korvex::headless
