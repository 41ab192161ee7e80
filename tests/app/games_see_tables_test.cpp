// The Linux program's --games-see tables for the simulated shifter and each
// joystick fault, against tests/app/games_see/: the Windows program is held
// to the same files under wine (scripts/check-windows-program.sh), so both
// give games' users the same table. The changes carry the clock's stamps and
// are left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// From the "Gates and buttons:" line to the end.
std::string TextTable(const std::string& out) {
    const auto at = out.find("Gates and buttons:");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// The document less its "changes" list.
std::string JsonTable(const std::string& out) {
    std::istringstream in(out);
    std::string kept;
    bool changes = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "  \"changes\": [") changes = true;
        if (!changes) kept += line + "\n";
        if (changes && line == "  ],") changes = false;
    }
    return kept;
}

struct TableCase {
    const char* file;   // in tests/app/games_see/
    const char* fault;  // --game-fault, "" none
    bool json;
};

TEST(GamesSeeTables, TheSimulatedShiftersTablesAreTheFilesBothProgramsAreHeldTo) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path tables = fs::path(source) / "tests" / "app" / "games_see";
    const TableCase cases[] = {
        {"plain.txt", "", false},          {"wrong.txt", "wrong", false},
        {"missing.txt", "missing", false}, {"neutral.txt", "neutral", false},
        {"no-nodes.txt", "none", false},   {"plain.json", "", true},
        {"wrong.json", "wrong", true},
    };
    const korvex::testing::TempFolder temp;
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{"--simulate", "--games-see", "--seconds", "2"};
        if (*c.fault) args.insert(args.end(), {"--game-fault", c.fault});
        if (c.json) args.push_back("--json");
        const korvex::testing::Outcome o = korvex::testing::Start(args, {}, temp.Path());
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string expected = korvex::testing::Slurp(tables / c.file);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(c.json ? JsonTable(o.out) : TextTable(o.out), expected);
    }
}

}  // namespace
