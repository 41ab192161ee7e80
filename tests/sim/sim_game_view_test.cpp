// The simulated shifter's joystick view walked through every gate, with each
// fault its config can set giving the warning the gate check owes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "link/shifter_contract.h"
#include "manual_ports/manual_clock.h"
#include "simulated_shifter/simulated_game_view.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {
namespace {

// Drives a simulated shifter and the game view opened on it from one manual clock, and feeds both
// sides to a gate check: what games see as changes, what the device reports as the engaged gate.
// The parameterised fixture sets one fault per case, and its test walks the lever through each
// gate and back to neutral, then compares the finished table's warnings. The view has to be opened
// and the check started before time is run. Two plain tests cover the view's raw changes, its end
// on unplug, and the parsing of fault words.
constexpr const char* kGates[] = {"1", "2", "3", "4", "5", "6", "7", "R"};

struct FaultCase {
    const char* name;
    GameFault fault;
    std::vector<std::string> warnings;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SimulatedGameViewTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        ShifterConfig config;
        config.noise = 0;
        config.gameFault = GetParam().fault;
        path = host.Add(std::make_shared<SimulatedShifter>(config, clock));
        shifter = host.Shifter(path);
        // No HID device is opened here, which is what links a shifter in the host tests, so the
        // link is set by hand.
        shifter->SetLinked(true);
    }

    // 40 ms ticks for ms: the game view's changes, then the gate of the
    // status reports that fell due, as the dialog's tick takes them.
    void Run(std::uint32_t ms) {
        // Whole ticks may overshoot: 700 ms takes 18 ticks, 720 ms, and the next run starts from
        // there.
        for (std::uint32_t end = clock.TimeGetTime() + ms; clock.TimeGetTime() < end;) {
            clock.Set(clock.TimeGetTime() + 40);
            std::vector<GameChange> changes;
            // A failed assertion leaves only this helper; the calling test carries on.
            ASSERT_TRUE(view->Take(clock.TimeGetTime(), changes));
            for (const auto& c : changes) check.Game(c);
            while (auto report = shifter->TakeDueReport()) {
                if ((*report)[0] != contract::kStatusReportId) continue;
                // The low byte holds bits 0 to 7 and the high byte the rest, so a high byte of
                // 0x04 gives 0x400. With several reports due, the last one decides the gate; with
                // none, the earlier gate stands.
                gate = EngagedGate((*report)[contract::status::kButtonsLow] |
                                   ((*report)[contract::status::kButtonsHigh] << 8));
            }
            check.Device(gate, clock.TimeGetTime());
        }
    }

    i18n::EnglishOnly english;
    ManualClock clock;
    // Declared after the clock and before the source, since each is built on the one above it.
    SimulatedHidHost host{clock};
    SimulatedGameViewSource source{host};
    std::string path;
    std::shared_ptr<SimulatedShifter> shifter;
    std::unique_ptr<GameView> view;
    GameGateCheck check;
    int gate = -1;
};

TEST_P(SimulatedGameViewTest, EveryGateWalkedGivesTheFaultsWarning) {
    view = source.Open(path);
    check.Start(view->Nodes(), {0, 1, 2, 3, 4, 5, 6, 7}, clock.TimeGetTime());
    Run(200);
    for (const char* g : kGates) {
        ASSERT_TRUE(shifter->MoveLeverToGate(g, 300));
        // The move takes 300 ms, so the lever then rests in the gate for about 400 ms.
        Run(700);
        ASSERT_TRUE(shifter->MoveLeverToGate("N", 300));
        Run(500);
    }
    const GameGateTable table = check.Finish(clock.TimeGetTime());
    std::vector<std::string> warnings;
    for (const auto& w : table.warnings) warnings.push_back(GameWarningText(table, w));
    EXPECT_EQ(warnings, GetParam().warnings) << GameTableText(table);
    // Holds for the no-nodes case too, as the engaged gate comes from the device's own reports.
    for (const auto& row : table.rows) EXPECT_TRUE(row.engaged) << GameGateName(row.gate);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatedGameViewTest,
    ::testing::Values(
        FaultCase{"none", GameFault::None, {}},
        FaultCase{"wrong",
                  GameFault::WrongButton,
                  {"Warning: Gear 3 and Gear 4 give games the same button 3 (BTN_TRIGGER_HAPPY3), "
                   "sim-event0 and sim-js0"}},
        FaultCase{"missing",
                  GameFault::MissingButton,
                  {"Warning: Gear 5 gives games no button (only the lever's axes move)"}},
        FaultCase{"neutral",
                  GameFault::HeldInNeutral,
                  {"Warning: button 11 (BTN_TRIGGER_HAPPY11), sim-event0 and sim-js0 stays "
                   "pressed in neutral"}},
        FaultCase{"no_nodes",
                  GameFault::NoNodes,
                  {"Games see no game node of this shifter: its gates reach no game"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SimulatedGameView, GearsGiveTheirButtonsAndAnUnplugEndsTheView) {
    i18n::EnglishOnly english;
    ManualClock clock;
    SimulatedHidHost host{clock};
    SimulatedGameViewSource source{host};
    ShifterConfig config;
    config.noise = 0;
    const std::string path = host.Add(std::make_shared<SimulatedShifter>(config, clock));
    auto view = source.Open(path);
    ASSERT_EQ(view->Nodes().size(), 1u);
    std::vector<GameChange> changes;
    // The first take gives the axes where they are; nothing pressed at rest.
    ASSERT_TRUE(view->Take(0, changes));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, GameControlKind::Axis);
    changes.clear();
    host.Shifter(path)->MoveLeverToGate("3", 100);
    // The move ended at 100 ms, so this single take finds the lever already in gear 3.
    clock.Set(200);
    ASSERT_TRUE(view->Take(200, changes));
    bool pressed3 = false;
    for (const auto& c : changes) {
        if (c.kind == GameControlKind::Button) {
            // Controls count from 0, while the warning texts count buttons from 1.
            EXPECT_EQ(c.control, 2) << "gear 3 is the third button";
            pressed3 = c.value == 1;
        }
        // Changes carry the time of the take, not the moment the lever arrived.
        EXPECT_EQ(c.timeMs, 200u);
    }
    EXPECT_TRUE(pressed3);
    host.Unplug(path);
    EXPECT_FALSE(view->Take(240, changes));
    // A path the host does not hold has no nodes.
    EXPECT_TRUE(source.Open("sim:nothing")->Nodes().empty());
}

TEST(SimulatedGameView, FaultWords) {
    GameFault f = GameFault::None;
    EXPECT_TRUE(ParseGameFault("wrong", f));
    EXPECT_EQ(f, GameFault::WrongButton);
    EXPECT_TRUE(ParseGameFault("none", f));
    EXPECT_EQ(f, GameFault::NoNodes);
    // Matching is case-sensitive, and a rejected word leaves the earlier result untouched.
    EXPECT_FALSE(ParseGameFault("Wrong", f));
    EXPECT_FALSE(ParseGameFault("", f));
    EXPECT_EQ(f, GameFault::NoNodes);
}

}  // namespace
}  // namespace korvex::sim
