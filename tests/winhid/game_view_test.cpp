// What games see of the emulated shifter under wine: its joystick and
// gamepad interfaces (harness/winhid_harness.cpp) found beside the vendor
// collection, opened without taking them from a game, their recorded reports
// decoded into changes (the gamepad's in two numbered reports), and their
// unplug (host_test.cpp).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/wide_text_win32.h"
#include "winhid/handle.h"
#include "winhid/hid_game_view.h"
#include "winhid/winhid_fixture.h"

namespace korvex::winhid {
namespace {

using Change = std::tuple<GameControlKind, int, int>;  // kind, control, value
constexpr auto kButton = GameControlKind::Button;
constexpr auto kAxis = GameControlKind::Axis;

struct Collection {
    std::string nodes;  // GameNode::nodes
    std::vector<std::string> buttons, axes;
    std::vector<Change> played;  // the harness's recorded reports as a game reads them
};

std::vector<std::string> Buttons(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("HID button " + std::to_string(i));
    return names;
}

const Collection kCollections[] = {
    // The first report gives the axes, then button 3 with both axes moved
    // (Y below 0), button 3 up and 11 down, and the rest again.
    {"HID joystick",
     Buttons(11),
     {"X axis", "Y axis"},
     {{kAxis, 0, 128},
      {kAxis, 1, 0},
      {kButton, 2, 1},
      {kAxis, 0, 200},
      {kAxis, 1, -1000},
      {kButton, 2, 0},
      {kButton, 10, 1},
      {kButton, 10, 0},
      {kAxis, 0, 128},
      {kAxis, 1, 0}}},
    // Button 1 down, Z at -100 in the other report (button 1 stays down),
    // button 1 up, Z back at 0.
    {"HID gamepad",
     Buttons(4),
     {"Z axis"},
     {{kButton, 0, 1}, {kAxis, 0, -100}, {kButton, 0, 0}, {kAxis, 0, 0}}},
};

class WinGames : public WinHid {
protected:
    // The view's node of this kind, -1 none.
    static int NodeOf(const GameView& view, const std::string& nodes) {
        for (std::size_t i = 0; i < view.Nodes().size(); ++i) {
            if (view.Nodes()[i].nodes == nodes) return static_cast<int>(i);
        }
        return -1;
    }
    // Takes changes until each node has had n of them (or 10 s have gone),
    // by node.
    std::map<int, std::vector<Change>> TakeChanges(GameView& view) {
        std::map<int, std::vector<Change>> got;
        std::uint32_t now = 1000;
        const auto enough = [&] {
            for (const Collection& c : kCollections) {
                if (got[NodeOf(view, c.nodes)].size() < c.played.size()) return false;
            }
            return true;
        };
        PumpUntil(
            [&] {
                std::vector<GameChange> changes;
                EXPECT_TRUE(view.Take(++now, changes));
                for (const GameChange& c : changes) {
                    EXPECT_EQ(c.timeMs, now);
                    got[c.node].emplace_back(c.kind, c.control, c.value);
                }
                return enough();
            },
            10000);
        return got;
    }
    void ExpectPlayed(const GameView& view, std::map<int, std::vector<Change>>& got) {
        for (const Collection& c : kCollections) {
            EXPECT_EQ(got[NodeOf(view, c.nodes)], c.played) << c.nodes;
        }
    }

    HidGameViewSource source;
};

TEST_F(WinGames, FindsTheGameCollectionsBesideTheVendorOneWithTheirControlsInTheGamesOrder) {
    const std::unique_ptr<GameView> view = source.Open(path);
    ASSERT_EQ(view->Nodes().size(), std::size(kCollections));
    for (const Collection& c : kCollections) {
        SCOPED_TRACE(c.nodes);
        const int i = NodeOf(*view, c.nodes);
        ASSERT_GE(i, 0);
        const GameNode& node = view->Nodes()[i];
        EXPECT_TRUE(node.readable) << node.error;
        EXPECT_EQ(node.name, "Korvex Shifter");
        EXPECT_NE(node.path, path);
        EXPECT_NE(node.path.find("vid_3a5e&pid_c17b"), std::string::npos) << node.path;
        std::vector<std::string> buttons, axes;
        for (const auto& b : node.buttons) buttons.push_back(b.name);
        for (const auto& a : node.axes) axes.push_back(a.name);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(axes, c.axes);
    }
}

TEST_F(WinGames, NoGameCollectionForADeviceItDoesNotKnow) {
    for (const std::string& other : {std::string("\\\\?\\hid#vid_0000&pid_0000#none"),
                                     std::string("not a path"), std::string()}) {
        const std::unique_ptr<GameView> view = source.Open(other);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->Nodes().empty()) << other;
    }
}

TEST_F(WinGames, RecordedReportsBecomeTheButtonsAndAxesAGameReads) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    const std::unique_ptr<GameView> view = source.Open(path);
    ASSERT_EQ(view->Nodes().size(), std::size(kCollections));
    ASSERT_EQ(device->Write(Command(kPlayJoystick)).status, HidStatus::Ok);
    auto got = TakeChanges(*view);
    ExpectPlayed(*view, got);
}

// wine enforces no sharing modes on HID devices, so this shows what it can:
// the game, reading beside the view, still gets every report.
TEST_F(WinGames, AGameReadingTheJoystickKeepsEveryReport) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    // A game that opened the joystick first, as games do: read and write,
    // shared.
    std::wstring joystick;
    {
        const std::unique_ptr<GameView> probe = source.Open(path);
        const int i = NodeOf(*probe, "HID joystick");
        ASSERT_GE(i, 0);
        joystick = win32::WideFromUtf8(probe->Nodes()[i].path);
    }
    Handle game(CreateFileW(joystick.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
    ASSERT_TRUE(game.Valid()) << GetLastError();

    const std::unique_ptr<GameView> view = source.Open(path);
    for (const GameNode& n : view->Nodes()) EXPECT_TRUE(n.readable) << n.error;
    ASSERT_EQ(device->Write(Command(kPlayJoystick)).status, HidStatus::Ok);
    auto got = TakeChanges(*view);
    ExpectPlayed(*view, got);
    // The game has the joystick's four reports too (id byte 0 first).
    for (int i = 0; i < 4; ++i) {
        std::uint8_t report[6] = {};
        DWORD n = 0;
        ASSERT_TRUE(ReadFile(game.h, report, sizeof report, &n, nullptr)) << GetLastError();
        EXPECT_EQ(n, 6u);
    }
    // And a game opening it while the view reads is not refused.
    Handle second(CreateFileW(joystick.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
    EXPECT_TRUE(second.Valid()) << GetLastError();
}

}  // namespace
}  // namespace korvex::winhid
