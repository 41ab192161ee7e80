// The built program's --games-see on the real path: hidapi, udev and
// libevdev against an emulated shifter with an emulated evdev node beside
// its hidraw node. The lever goes into gear 3 while the node reports its
// button: both changes printed, the table rows them together, and the
// node's ioctl log holds no grab.
// clang-format off
#include <sys/ioctl.h>
#include <linux/input.h>
// clang-format on

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/program_runner.h"
#include "platform/steady_clock.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "umockdev/emulated_game_node.h"
#include "umockdev/umockdev_fixture.h"

// As the other program tests: the plain build only (a sanitizer's child
// inherits umockdev's preload ahead of its runtime).
#if defined(KORVEX_TOOL_PATH) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
namespace korvex::testing {
namespace {

using namespace std::chrono_literals;

TEST(GamesSeeProgram, GateAndButtonOnTheRealPathWithoutAGrab) {
    Testbed testbed;
    TempFolder temp;
    SteadyClock clock;
    sim::ShifterConfig config;
    config.noise = 0;
    auto firmware = std::make_shared<sim::SimulatedShifter>(config, clock);
    EmulatedShifter shifter(testbed, NodeSpec{}, firmware);
    EmulatedGameNode node(testbed, shifter, GameNodeSpec{});

    Process p({KORVEX_TOOL_PATH, "--games-see", "--seconds", "4"},
              {{"XDG_DATA_HOME", (temp / "data").string()}, {"HOME", temp.Path().string()}},
              temp.Path(), "games");
    // The program has the node open once libevdev asked about it; the watch
    // begins once the link is open.
    ASSERT_TRUE(WaitUntil([&] { return !node.Requests().empty(); }, 10s));
    ASSERT_TRUE(WaitUntil([&] { return firmware->Linked(); }, 10s));
    std::this_thread::sleep_for(300ms);
    firmware->MoveLeverToGate("3", 100);
    std::this_thread::sleep_for(200ms);
    node.Send(EV_KEY, BTN_TRIGGER_HAPPY3, 1);
    std::this_thread::sleep_for(600ms);
    firmware->MoveLeverToGate("N", 100);
    std::this_thread::sleep_for(50ms);
    node.Send(EV_KEY, BTN_TRIGGER_HAPPY3, 0);
    ASSERT_EQ(p.Wait(30s).value_or(-1), 0) << p.Err();
    const std::string out = p.Out();
    const std::string button = "button 3 (BTN_TRIGGER_HAPPY3), event0 and js0";
    for (const std::string& line :
         {std::string("Game nodes of the shifter at /dev/hidraw0:\n"),
          std::string("  event0 and js0  Korvex Shifter: 10 buttons, 2 axes\n"),
          std::string(" s  shifter  Gear 3\n"), " s  game     " + button + " pressed\n",
          " s  game     " + button + " let go\n", "  Gear 3 → " + button + "\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    }
    for (const unsigned long r : node.Requests()) {
        EXPECT_NE(r, static_cast<unsigned long>(EVIOCGRAB)) << "a grab was asked";
    }
}

}  // namespace
}  // namespace korvex::testing
#endif
