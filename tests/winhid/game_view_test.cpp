// What games see of the emulated shifter under wine: its joystick interface
// (harness/winhid_harness.cpp: 11 buttons, X 0..255, Y -32768..32767) found
// beside the vendor collection, opened without taking it from a game, its
// recorded reports decoded into changes, and its unplug.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "win32/platform/wide_text.h"
#include "winhid/handle.h"
#include "winhid/hid_game_view.h"
#include "winhid/winhid_fixture.h"

namespace korvex::winhid {
namespace {

using Change = std::tuple<GameControlKind, int, int>;  // kind, control, value
constexpr auto kButton = GameControlKind::Button;
constexpr auto kAxis = GameControlKind::Axis;

// The harness's recorded reports as a game reads them: the first gives the
// axes, then button 3 with both axes moved (Y below 0), button 3 up and 11
// down, and the rest again.
const std::vector<Change> kPlayed = {
    {kAxis, 0, 128},  {kAxis, 1, 0},                        //
    {kButton, 2, 1},  {kAxis, 0, 200},  {kAxis, 1, -1000},  //
    {kButton, 2, 0},  {kButton, 10, 1},                     //
    {kButton, 10, 0}, {kAxis, 0, 128},  {kAxis, 1, 0},      //
};

class WinGames : public WinHid {
protected:
    // Takes changes until there are n of them (or 10 s have gone).
    std::vector<Change> TakeChanges(GameView& view, std::size_t n) {
        std::vector<Change> got;
        std::uint32_t now = 1000;
        PumpUntil(
            [&] {
                std::vector<GameChange> changes;
                EXPECT_TRUE(view.Take(++now, changes));
                for (const GameChange& c : changes) {
                    EXPECT_EQ(c.node, 0);
                    EXPECT_EQ(c.timeMs, now);
                    got.emplace_back(c.kind, c.control, c.value);
                }
                return got.size() >= n;
            },
            10000);
        return got;
    }

    HidGameViewSource source;
};

TEST_F(WinGames, FindsTheJoystickBesideTheVendorCollectionWithItsControlsInTheGamesOrder) {
    const std::unique_ptr<GameView> view = source.Open(path);
    ASSERT_EQ(view->Nodes().size(), 1u);
    const GameNode& node = view->Nodes()[0];
    EXPECT_TRUE(node.readable) << node.error;
    EXPECT_EQ(node.name, "Korvex Shifter");
    EXPECT_EQ(node.nodes, "HID joystick");
    EXPECT_NE(node.path, path);
    EXPECT_NE(node.path.find("vid_3a5e&pid_c17b"), std::string::npos) << node.path;
    std::vector<std::string> buttons, axes;
    for (const auto& b : node.buttons) buttons.push_back(b.name);
    for (const auto& a : node.axes) axes.push_back(a.name);
    std::vector<std::string> expected;
    for (int i = 1; i <= 11; ++i) expected.push_back("HID button " + std::to_string(i));
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(axes, (std::vector<std::string>{"X axis", "Y axis"}));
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
    ASSERT_EQ(view->Nodes().size(), 1u);
    ASSERT_EQ(device->Write(Command(kPlayJoystick)).status, HidStatus::Ok);
    EXPECT_EQ(TakeChanges(*view, kPlayed.size()), kPlayed);
}

// wine enforces no sharing modes on HID devices, so this shows what it can:
// the game, reading beside the view, still gets every report.
TEST_F(WinGames, AGameReadingTheJoystickKeepsEveryReport) {
    auto device = OpenShifter();
    ASSERT_NE(device, nullptr);
    // A game that opened the joystick first, as games do: read and write,
    // shared.
    std::unique_ptr<GameView> probe = source.Open(path);
    ASSERT_EQ(probe->Nodes().size(), 1u);
    const std::wstring joystick = win32::WideFromUtf8(probe->Nodes()[0].path);
    probe.reset();
    Handle game(CreateFileW(joystick.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
    ASSERT_TRUE(game.Valid()) << GetLastError();

    const std::unique_ptr<GameView> view = source.Open(path);
    ASSERT_EQ(view->Nodes().size(), 1u);
    EXPECT_TRUE(view->Nodes()[0].readable) << view->Nodes()[0].error;
    ASSERT_EQ(device->Write(Command(kPlayJoystick)).status, HidStatus::Ok);
    EXPECT_EQ(TakeChanges(*view, kPlayed.size()), kPlayed);
    // The game has all four reports too (id byte 0 first).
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
