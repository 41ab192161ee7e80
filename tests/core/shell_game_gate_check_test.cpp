// The gate check of the Test step: tables of the shifter's gates and the
// game node's changes against the table and warnings a user reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "games/game_gate_check.h"
#include "i18n/translate.h"

namespace korvex {
namespace {

// One node with eleven buttons and two axes, as a joystick node lists them.
GameNode Joystick() {
    GameNode n;
    n.name = "Shifter";
    n.nodes = "event5 and js0";
    n.path = "/dev/input/event5";
    for (int i = 0; i < 11; ++i) {
        n.buttons.push_back(
            {static_cast<std::uint16_t>(0x2c0 + i), "BTN_TRIGGER_HAPPY" + std::to_string(i + 1)});
    }
    n.axes = {{0, "ABS_X"}, {1, "ABS_Y"}};
    return n;
}

// 'G' the shifter's gate (a = gate, -1 none), 'B' a button (a = index, b =
// value), 'X' an axis move.
struct Step {
    std::uint32_t t;
    char what;
    int a = 0;
    int b = 0;
};

struct CheckCase {
    const char* name;
    std::vector<int> gates;
    std::vector<Step> steps;
    std::uint32_t end;
    std::string table;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The lever into a gate and back out, its button with it after `lag` ms.
std::vector<Step> Visit(int gate, int button, std::uint32_t at, std::uint32_t lag = 0) {
    std::vector<Step> s{{at + 10, 'G', gate}, {at + 20, 'X'}};
    if (button >= 0) s.push_back({at + 10 + lag, 'B', button, 1});
    s.push_back({at + 400, 'G', -1});
    if (button >= 0) s.push_back({at + 400 + lag, 'B', button, 0});
    return s;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class GameGateCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    i18n::EnglishOnly english;
};

TEST_P(GameGateCheckTest, GivesTheTableAndWarnings) {
    const CheckCase& c = GetParam();
    GameGateCheck check;
    check.Start({Joystick()}, c.gates, 0);
    for (const Step& s : c.steps) {
        if (s.what == 'G') {
            check.Device(s.a, s.t);
        } else {
            GameChange ch;
            ch.timeMs = s.t;
            ch.kind = s.what == 'B' ? GameControlKind::Button : GameControlKind::Axis;
            ch.control = static_cast<std::uint16_t>(s.a);
            ch.value = s.b;
            check.Game(ch);
        }
    }
    EXPECT_EQ(GameTableText(check.Finish(c.end)), c.table);
    EXPECT_FALSE(check.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameGateCheckTest,
    ::testing::Values(
        CheckCase{"each_gate_its_button",
                  {8, 9},
                  Join({Visit(8, 8, 0), Visit(9, 9, 1000)}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → button 10 (BTN_TRIGGER_HAPPY10), event5 and js0\n"},
        // A button a tick behind the shifter on both edges still belongs to
        // its gate, and its tail in neutral is no hold.
        CheckCase{"a_tick_of_lag",
                  {8, 9},
                  Join({Visit(8, 8, 0, 40), Visit(9, 9, 1000, 40)}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → button 10 (BTN_TRIGGER_HAPPY10), event5 and js0\n"},
        // A press shorter than the margin, begun and ended in the gate.
        CheckCase{"short_press_inside",
                  {8},
                  {{0, 'G', 8}, {100, 'B', 8, 1}, {105, 'B', 8, 0}, {400, 'G', -1}},
                  500,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"},
        // A gate's button pressed just before the lever left: too short to
        // count for the gate it overlaps by a few ms.
        CheckCase{"edge_overlap_not_counted",
                  {8, 9},
                  Join({Visit(8, 8, 0),
                        {{1000, 'G', 9},
                         {1000, 'X'},
                         {1010, 'B', 10, 1},
                         {1015, 'G', -1},
                         {1300, 'B', 10, 0}}}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → no button\n"
                  "Warning: Plus gives games no button (only the lever's axes move)\n"},
        CheckCase{"two_gates_one_button",
                  {8, 9},
                  Join({Visit(8, 8, 0), Visit(9, 8, 1000)}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Warning: Minus and Plus give games the same button 9 (BTN_TRIGGER_HAPPY9), "
                  "event5 and js0\n"},
        CheckCase{"gate_without_button",
                  {8, 9},
                  Join({Visit(8, 8, 0), Visit(9, -1, 1000)}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → no button\n"
                  "Warning: Plus gives games no button (only the lever's axes move)\n"},
        // Nothing at all from the node while the gate was engaged.
        CheckCase{"gate_seen_by_no_node",
                  {8, 9},
                  Join({Visit(8, 8, 0), {{1000, 'G', 9}, {1400, 'G', -1}}}),
                  2000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → no button\n"
                  "Warning: Plus is seen by the shifter but by no game node\n"},
        CheckCase{"button_held_in_neutral",
                  {8},
                  Join({{{0, 'B', 10, 1},
                         {10, 'G', 8},
                         {15, 'B', 10, 0},
                         {15, 'B', 8, 1},
                         {400, 'G', -1},
                         {400, 'B', 8, 0},
                         {400, 'B', 10, 1}}}),
                  1000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Warning: button 11 (BTN_TRIGGER_HAPPY11), event5 and js0 stays pressed in "
                  "neutral\n"},
        // A gate the user never reached (the test skipped past it) warns of
        // nothing: there is nothing to compare.
        CheckCase{"gate_not_engaged",
                  {8, 9},
                  Visit(8, 8, 0),
                  1000,
                  "Minus → button 9 (BTN_TRIGGER_HAPPY9), event5 and js0\n"
                  "Plus → not engaged during the test\n"},
        // One gate giving two buttons lists both.
        CheckCase{"two_buttons_one_gate",
                  {8},
                  {{0, 'G', 8},
                   {10, 'B', 8, 1},
                   {10, 'B', 0, 1},
                   {400, 'G', -1},
                   {400, 'B', 8, 0},
                   {400, 'B', 0, 0}},
                  1000,
                  "Minus → button 1 (BTN_TRIGGER_HAPPY1), event5 and js0; button 9 "
                  "(BTN_TRIGGER_HAPPY9), event5 and js0\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GameGateCheck, NoNodesSaysSoOnceAndNamesNoGate) {
    i18n::EnglishOnly english;
    GameGateCheck check;
    check.Start({}, {8, 9}, 0);
    check.Device(8, 10);
    check.Device(-1, 400);
    EXPECT_EQ(GameTableText(check.Finish(500)),
              "Minus → no button\n"
              "Plus → not engaged during the test\n"
              "Games see no game node of this shifter: its gates reach no game\n");
}

TEST(GameGateCheck, UnreadableNodesNameWhy) {
    i18n::EnglishOnly english;
    GameNode n = Joystick();
    n.readable = false;
    n.error = "no permission to read /dev/input/event5";
    GameGateCheck check;
    check.Start({n}, {8}, 0);
    check.Device(8, 10);
    const GameGateTable t = check.Finish(500);
    ASSERT_EQ(t.warnings.size(), 1u);
    EXPECT_EQ(GameWarningText(t, t.warnings[0]),
              "The shifter's game nodes cannot be read: no permission to read /dev/input/event5");
}

TEST(GameGateCheck, OnlyWhileRunning) {
    GameGateCheck check;
    check.Device(8, 0);
    check.Game({5, 0, GameControlKind::Button, 8, 1});
    check.Start({Joystick()}, {8}, 100);
    // What came before the start is forgotten: the gate is not engaged yet.
    const GameGateTable t = check.Finish(600);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_FALSE(t.rows[0].engaged);
    EXPECT_TRUE(t.warnings.empty());
}

struct GateWordCase {
    std::uint32_t buttons;
    int gate;
};

TEST(GameGateCheck, EngagedGateIsTheLowestGateBit) {
    for (const GateWordCase c : {GateWordCase{0, -1},
                                 {0x400, -1},
                                 {0x001, 0},
                                 {0x404, 2},
                                 {0x200, 9},
                                 {0x180, 7},
                                 {0x800, -1}}) {
        EXPECT_EQ(EngagedGate(c.buttons), c.gate) << std::hex << c.buttons;
    }
}

}  // namespace
}  // namespace korvex
