// The dialog's side of what games see: the Test step walked through its
// tick with a game view fed by hand, the table made when the test passes,
// the notice given once when the shifter has no game node, and no game view
// read at all when it has none.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// A game node the test presses buttons on; each take hands over what was
// pressed since, stamped with the take's time.
class HandGameView final : public GameView {
public:
    HandGameView(std::vector<GameNode> nodes, int* takes, HandGameView** last)
        : m_nodes(std::move(nodes)), m_takes(takes), m_last(last) {
        *m_last = this;
    }
    // The dialog drops a view without nodes at once: the test presses
    // nothing on it then.
    ~HandGameView() override {
        if (*m_last == this) *m_last = nullptr;
    }
    HandGameView(const HandGameView&) = delete;
    HandGameView& operator=(const HandGameView&) = delete;
    const std::vector<GameNode>& Nodes() const override { return m_nodes; }
    bool Take(std::uint32_t nowMs, std::vector<GameChange>& out) override {
        ++*m_takes;
        for (auto c : pending) {
            c.timeMs = nowMs;
            out.push_back(c);
        }
        pending.clear();
        return true;
    }
    std::deque<GameChange> pending;

private:
    std::vector<GameNode> m_nodes;
    int* m_takes;
    HandGameView** m_last;
};

class HandGameSource final : public GameViewSource {
public:
    std::unique_ptr<GameView> Open(const std::string& path) override {
        opened.push_back(path);
        return std::make_unique<HandGameView>(nodes, &takes, &last);
    }
    std::vector<GameNode> nodes;
    std::vector<std::string> opened;
    HandGameView* last = nullptr;
    int takes = 0;
};

GameNode Joystick() {
    GameNode n;
    n.name = "Shifter";
    n.nodes = "event5 and js0";
    for (int i = 0; i < 10; ++i) {
        n.buttons.push_back(
            {static_cast<std::uint16_t>(0x2c0 + i), "BTN_TRIGGER_HAPPY" + std::to_string(i + 1)});
    }
    return n;
}

class GameViewTick : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        D().SetGameViews(&source);
    }

    void OpenView() {
        D().OpenGameView();
        Settle();
    }
    // The calibration complete (its values in place): the Test step's first
    // tick.
    void Calibrated() {
        D().Values().SetTune(0, 170);
        D().Sampler().SetSamples(8);
        D().Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16));
        D().Steps().SetTestProgress(0);
        TickWith(0);
    }
    // One tick on a status report of this gate word; the button pressed on
    // the game node (or let go at 0) when given.
    void TickWith(int buttons, int button = -1, int value = 0) {
        if (button >= 0 && source.last) {
            source.last->pending.push_back(
                {0, 0, GameControlKind::Button, static_cast<std::uint16_t>(button), value});
        }
        Feed(Status(buttons, 128, 128, 9));
        D().Tick();
        Advance(100);
    }
    // Each H8 gate entered twice, the game's button of each given by map.
    void WalkGates(const std::vector<int>& map) {
        for (int gate = 0; gate < 8; ++gate) {
            for (int pass = 0; pass < 2; ++pass) {
                TickWith(1 << gate, map[gate], 1);
                TickWith(1 << gate);
                TickWith(0, map[gate], 0);
            }
        }
    }

    HandGameSource source;
};

struct MapCase {
    const char* name;
    std::vector<int> map;  // the game's button of each gate, -1 none
    std::string warnings;
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class GameViewTickMaps : public GameViewTick, public ::testing::WithParamInterface<MapCase> {};

TEST_P(GameViewTickMaps, TheTestPassedGivesTheTable) {
    const i18n::EnglishOnly english;
    source.nodes = {Joystick()};
    OpenView();
    ASSERT_EQ(source.opened.size(), 1u);
    Calibrated();
    WalkGates(GetParam().map);
    ASSERT_GT(D().Steps().TestProgress(), 7);
    TickWith(0);
    ASSERT_TRUE(D().Games().Table().has_value());
    const GameGateTable& t = *D().Games().Table();
    std::string rows;
    std::string warnings;
    for (const auto& r : t.rows) rows += GameRowText(t, r) + "\n";
    for (const auto& w : t.warnings) warnings += GameWarningText(t, w) + "\n";
    EXPECT_EQ(warnings, GetParam().warnings) << rows;
    EXPECT_NE(rows.find("Gear 1 → button "), std::string::npos) << rows;
    // The table goes into the diagnostic lines (and so the bug report) once.
    int tables = 0;
    for (const auto& l : diag.Lines()) tables += l.rfind("what games see:\n", 0) == 0;
    EXPECT_EQ(tables, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, GameViewTickMaps,
    ::testing::Values(MapCase{"right", {0, 1, 2, 3, 4, 5, 6, 7}, ""},
                      MapCase{"gear4_as_gear3",
                              {0, 1, 2, 2, 4, 5, 6, 7},
                              "Warning: Gear 3 and Gear 4 give games the same button 3 "
                              "(BTN_TRIGGER_HAPPY3), event5 and js0\n"},
                      MapCase{"reverse_none",
                              {0, 1, 2, 3, 4, 5, 6, -1},
                              "Warning: Reverse is seen by the shifter but by no game node\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameViewTick, ATestResetTablesNothingAndARetestTablesAnew) {
    source.nodes = {Joystick()};
    OpenView();
    Calibrated();
    TickWith(1, 0, 1);
    TickWith(0, 0, 0);
    D().Steps().ResetTestProgress();
    TickWith(0);
    EXPECT_FALSE(D().Games().Table().has_value());
    D().Steps().SetTestProgress(0);
    WalkGates({0, 1, 2, 3, 4, 5, 6, 7});
    TickWith(0);
    ASSERT_TRUE(D().Games().Table().has_value());
    for (const auto& r : D().Games().Table()->rows) EXPECT_TRUE(r.engaged) << r.gate;
}

TEST_F(GameViewTick, NoGameNodeIsSaidOnceAndNothingIsReadOnTheTick) {
    const i18n::EnglishOnly english;
    OpenView();  // the source lists no node
    EXPECT_TRUE(D().Games().NoNodes());
    EXPECT_FALSE(D().Games().Active());
    EXPECT_EQ(D().Games().NoticeText(),
              "Games see no game node of this shifter: its gates reach no game");
    Calibrated();
    WalkGates({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(source.takes, 0);
    EXPECT_FALSE(D().Games().Table().has_value());
    int notices = 0;
    for (const auto& l : diag.Lines()) notices += l.find("no game node") != std::string::npos;
    EXPECT_LE(notices, 1);
}

TEST_F(GameViewTick, WithoutASourceNoViewIsOpened) {
    D().SetGameViews(nullptr);
    OpenView();
    EXPECT_FALSE(D().Games().Active());
    EXPECT_FALSE(D().Games().NoNodes());
    TickWith(0);
    EXPECT_TRUE(source.opened.empty());
}

TEST_F(GameViewTick, TheLinksCloseDropsTheViewAndKeepsTheTable) {
    source.nodes = {Joystick()};
    OpenView();
    Calibrated();
    WalkGates({0, 1, 2, 3, 4, 5, 6, 7});
    TickWith(0);
    ASSERT_TRUE(D().Games().Table().has_value());
    const int takes = source.takes;
    D().CloseLink();
    EXPECT_FALSE(D().Games().Active());
    EXPECT_TRUE(D().Games().Table().has_value());
    D().Tick();
    EXPECT_EQ(source.takes, takes);
}

}  // namespace
}  // namespace korvex::testing
