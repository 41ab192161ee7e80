// --games-see against simulated shifters whose lever walks the gates: the
// node list and the table exactly, the changes in the order each side saw
// them, the JSON document, and each joystick fault's warning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/actions.h"
#include "simulated_shifter/gate_walk.h"
#include "simulated_shifter/simulated_game_view.h"
#include "tests/cli/cli_fixture.h"

namespace korvex::cli::testing {
namespace {

// Runs --games-see against simulated shifters and takes its output apart. A test adds shifters
// first, calls RunGames once per run, and then reads the result through Lines, Changes and Table,
// which all work on the output of the latest run.
class GamesSee : public CliFixture {
protected:
    // Runs the action with the shifter's game nodes and its lever walked
    // through the gates over the --seconds given.
    int RunGames(std::vector<std::string> args, std::uint32_t walkMs) {
        args.insert(args.begin(), "korvex-tool");
        // Cleared at each run, so a test with two runs judges the second one alone.
        out.str({});
        err.str({});
        // Built from the host at each run, so the shifters have to be added before RunGames is
        // called.
        sim::SimulatedGameViewSource games(host);
        CliContext context{host, clock, nullptr, out, err, "9.9.9", timeoutMs};
        context.dataHome = dir + "/data";
        context.games = &games;
        std::vector<std::shared_ptr<sim::GateWalk>> walks;
        // Every shifter gets its own walk over the same time. walkMs should match the --seconds in
        // args, so that the lever visits all gates before the watching ends.
        for (const auto& s : shifters) walks.push_back(std::make_shared<sim::GateWalk>(s, walkMs));
        // The walks are held by reference, which is sound because they and the context both live
        // until the run has returned.
        context.lever = [&walks](std::uint32_t ms) {
            for (const auto& w : walks) w->At(ms);
        };
        return RunCliRequest(ParseCliRequest(args), context);
    }

    // The output's lines, the stamps of the changes taken off.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        // Takes off a time such as " 1.2 s  " and leaves "T " as the mark of a change line. The
        // times need not be exact, and lines without one stay as they are.
        static const std::regex stamp("^ *[0-9]+\\.[0-9] s  ");
        for (std::string line; std::getline(text, line);) {
            lines.push_back(std::regex_replace(line, stamp, "T "));
        }
        return lines;
    }
    // The change lines beginning with prefix, in order.
    std::vector<std::string> Changes(const std::string& prefix) const {
        std::vector<std::string> picked;
        for (const auto& l : Lines()) {
            // The prefix follows the mark "T ", and substr(2) drops the mark again, so the results
            // can be compared with plain text.
            if (l.rfind("T " + prefix, 0) == 0) picked.push_back(l.substr(2));
        }
        return picked;
    }
    // From the "Gates and buttons:" line to the end.
    std::string Table() const {
        const std::string s = out.str();
        const auto at = s.find("Gates and buttons:");
        // Empty text if no table was printed, which a test can check before it cuts the table up.
        return at == std::string::npos ? std::string() : s.substr(at);
    }

    // Noise is turned off because the tests compare the changes exactly, and a wavering lever
    // could add some.
    sim::ShifterConfig Quiet(sim::GameFault fault = sim::GameFault::None) {
        sim::ShifterConfig config;
        config.noise = 0;
        config.gameFault = fault;
        return config;
    }
};

// The wording for button n on the first simulated shifter: Button(3) begins "button 3
// (BTN_TRIGGER_HAPPY3)".
std::string Button(int n) {
    return "button " + std::to_string(n) + " (BTN_TRIGGER_HAPPY" + std::to_string(n) +
           "), sim-event0 and sim-js0";
}

TEST_F(GamesSee, ListsTheNodesPrintsEachChangeThenTheTable) {
    Add(Quiet());
    ASSERT_EQ(RunGames({"--games-see", "--seconds", "3"}, 3000), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0], "Game nodes of the shifter at sim:shifter0:");
    EXPECT_EQ(lines[1],
              "  sim-event0 and sim-js0  Simulated shifter (joystick): 10 buttons, 2 axes");
    EXPECT_EQ(lines[2], "Watching for 3 s: move the lever through every gate (Ctrl+C ends sooner)");
    // The shifter reports neutral before the first gate and again after each one, which makes 1 +
    // 8 * 2 = 17 lines. The game side has no line for the start, so it has 16.
    std::vector<std::string> shifter{"shifter  neutral"};
    std::vector<std::string> game;
    const char* names[] = {"Gear 1", "Gear 2", "Gear 3", "Gear 4",
                           "Gear 5", "Gear 6", "Gear 7", "Reverse"};
    std::string table = "Gates and buttons:\n";
    for (int g = 0; g < 8; ++g) {
        shifter.push_back(std::string("shifter  ") + names[g]);
        shifter.push_back("shifter  neutral");
        // Buttons count from 1 and gates from 0 here, so Gear 1 has button 1 and Reverse has
        // button 8.
        game.push_back("game     " + Button(g + 1) + " pressed");
        game.push_back("game     " + Button(g + 1) + " let go");
        table += std::string("  ") + names[g] + " → " + Button(g + 1) + "\n";
    }
    // The two sides are compared separately, so their order within each side is fixed but not how
    // their lines interleave.
    EXPECT_EQ(Changes("shifter"), shifter) << out.str();
    EXPECT_EQ(Changes("game"), game) << out.str();
    EXPECT_EQ(Table(), table);
}

struct FaultRow {
    const char* name;
    sim::GameFault fault;
    std::string warning;
};
// GoogleTest finds this by its name and argument type, and prints the row's name instead of the
// raw bytes of the struct.
void PrintTo(const FaultRow& r, std::ostream* os) { *os << r.name; }

class GamesSeeFaults : public GamesSee, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(GamesSeeFaults, TheTableEndsWithTheWarning) {
    Add(Quiet(GetParam().fault));
    ASSERT_EQ(RunGames({"--games-see", "--seconds=3"}, 3000), 0) << err.str();
    const std::string table = Table();
    ASSERT_FALSE(table.empty()) << out.str();
    // The last line is the one warning.
    const auto last = table.rfind('\n', table.size() - 2);
    // The search started before the final line break and so found the one ending the line before.
    // In "a\nb\n" it starts at index 2, finds index 1, and the rest is "b\n".
    EXPECT_EQ(table.substr(last + 1), "  " + GetParam().warning + "\n") << out.str();
    // First and last match are the same when there is one warning. They are also equal when the
    // word is missing, as in the row for no nodes.
    EXPECT_EQ(table.find("Warning"), table.rfind("Warning")) << table;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GamesSeeFaults,
    ::testing::Values(FaultRow{"wrong", sim::GameFault::WrongButton,
                               "Warning: Gear 3 and Gear 4 give games the same " + Button(3)},
                      FaultRow{
                          "missing", sim::GameFault::MissingButton,
                          "Warning: Gear 5 gives games no button (only the lever's axes move)"},
                      FaultRow{"neutral", sim::GameFault::HeldInNeutral,
                               "Warning: " + Button(11) + " stays pressed in neutral"},
                      FaultRow{"none", sim::GameFault::NoNodes,
                               "Games see no game node of this shifter: its gates reach no game"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GamesSee, NoNodesListsNoneAndStillWatchesTheShifter) {
    // Without nodes the shifter itself still answers, so the gates are listed, each with no
    // button.
    Add(Quiet(sim::GameFault::NoNodes));
    ASSERT_EQ(RunGames({"--games-see", "--seconds", "2"}, 2000), 0) << err.str();
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "  (none)");
    EXPECT_TRUE(Changes("game").empty());
    EXPECT_NE(Table().find("  Gear 1 → no button\n"), std::string::npos) << out.str();
}

TEST_F(GamesSee, JsonIsOneDocumentWithNodesChangesAndTable) {
    Add(Quiet(sim::GameFault::WrongButton));
    ASSERT_EQ(RunGames({"--games-see", "--json", "--seconds", "3"}, 3000), 0) << err.str();
    // The parser throws on anything before or after the document, so this also shows that no plain
    // text is mixed into the output.
    const auto doc = nlohmann::json::parse(out.str());
    EXPECT_EQ(doc["device"], "sim:shifter0");
    ASSERT_EQ(doc["nodes"].size(), 1u);
    EXPECT_EQ(doc["nodes"][0]["nodes"], "sim-event0 and sim-js0");
    EXPECT_EQ(doc["nodes"][0]["buttons"].size(), 10u);
    EXPECT_EQ(doc["nodes"][0]["axes"], nlohmann::json({"ABS_X", "ABS_Y"}));
    ASSERT_EQ(doc["gates"].size(), 8u);
    // Index 3 is the fourth gate. Its own button would be 4, and the fault gives it the 3 of the
    // gate before, which the warning must report as the same button.
    EXPECT_EQ(doc["gates"][3]["gate"], "4");
    EXPECT_EQ(doc["gates"][3]["buttons"][0]["button"], 3);
    EXPECT_EQ(doc["gates"][3]["buttons"][0]["code"], "BTN_TRIGGER_HAPPY3");
    EXPECT_EQ(doc["gates"][7]["gate"], "R");
    ASSERT_EQ(doc["warnings"].size(), 1u);
    EXPECT_EQ(doc["warnings"][0]["kind"], "same_button");
    // The changes are searched for one entry from each side. Their exact order is left to the test
    // of the plain text.
    bool gate4 = false, pressed3 = false;
    for (const auto& c : doc["changes"]) {
        if (c["by"] == "shifter" && c["gate"] == "4") gate4 = true;
        if (c["by"] == "game" && c["button"] == 3 && c["pressed"] == true) pressed3 = true;
    }
    EXPECT_TRUE(gate4 && pressed3) << out.str();
}

TEST_F(GamesSee, SequentialModeTablesMinusAndPlus) {
    sim::ShifterConfig config = Quiet();
    config.sequentialMode = true;
    Add(config);
    ASSERT_EQ(RunGames({"--games-see", "--seconds", "2"}, 2000), 0) << err.str();
    // The buttons go on after the eight of the gates: Minus has 9 and Plus has 10, the last of the
    // ten that the node lists.
    EXPECT_EQ(Table(),
              "Gates and buttons:\n  Minus → " + Button(9) + "\n  Plus → " + Button(10) + "\n");
}

TEST_F(GamesSee, NoShifterOrAnUnknownDeviceFails) {
    EXPECT_EQ(RunGames({"--games-see", "--seconds", "1"}, 1000), 1);
    EXPECT_NE(err.str().find("no shifter found"), std::string::npos);
    // With a shifter present, the second failure must come from the device name given and not from
    // an empty host.
    Add(Quiet());
    EXPECT_EQ(RunGames({"--games-see", "--device", "sim:other", "--seconds", "1"}, 1000), 1);
    EXPECT_NE(err.str().find("no shifter at sim:other"), std::string::npos);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace korvex::cli::testing
