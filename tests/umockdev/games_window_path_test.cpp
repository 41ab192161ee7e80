// What games see on the window's own path: the dialog with the desktop
// program's real HID host and transfer threads, and the game views as the
// window builds them (app::GameViews: udev and libevdev for a machine's
// shifter), against an emulated shifter with an emulated evdev node beside
// its hidraw node. The calibration is skipped, the Test step walked by the
// lever while the node reports each gate's button, and the table made when
// the test passes is the mapping the node played; the node's ioctl log holds
// no grab.
// clang-format off
#include <sys/ioctl.h>
#include <linux/input.h>
// clang-format on

#include <string>
#include <vector>

#include "app/game_views.h"
#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "res/dialog_template.h"
#include "umockdev/emulated_game_node.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

struct MappingCase {
    const char* name;
    int buttonOf[8];  // the node's button (1..10) for gears 1..7 and R
    std::string table;
};
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

std::string Row(const char* gate, int button) {
    const std::string b = std::to_string(button);
    return std::string(gate) + " → button " + b + " (BTN_TRIGGER_HAPPY" + b + "), event0 and js0\n";
}
std::string Rows(const int (&buttonOf)[8]) {
    static const char* const kGates[] = {"Gear 1", "Gear 2", "Gear 3", "Gear 4",
                                         "Gear 5", "Gear 6", "Gear 7", "Reverse"};
    std::string rows;
    for (int g = 0; g < 8; ++g) rows += Row(kGates[g], buttonOf[g]);
    return rows;
}

class WindowGamesPath : public UmockdevFixture, public ::testing::WithParamInterface<MappingCase> {
protected:
    ~WindowGamesPath() override { dlg.reset(); }

    // Each H8 gate entered twice, as the test asks, the node pressing its
    // button while the lever is in the gate.
    void WalkTheGates(EmulatedGameNode& node, sim::SimulatedShifter& firmware) {
        static const char* const kGates[] = {"1", "2", "3", "4", "5", "6", "7", "R"};
        for (int g = 0; g < 8; ++g) {
            const auto code =
                static_cast<std::uint16_t>(BTN_TRIGGER_HAPPY1 - 1 + GetParam().buttonOf[g]);
            for (int pass = 0; pass < 2; ++pass) {
                firmware.MoveLeverToGate(kGates[g], 60);
                ASSERT_TRUE(AdvanceUntil([&] { return EngagedGate(dlg->Lever().Buttons()) == g; }))
                    << kGates[g];
                node.Send(EV_KEY, code, 1);
                AdvanceTo(loop.Now() + 200);
                firmware.MoveLeverToGate("N", 60);
                ASSERT_TRUE(AdvanceUntil([&] { return EngagedGate(dlg->Lever().Buttons()) < 0; }));
                node.Send(EV_KEY, code, 0);
                AdvanceTo(loop.Now() + 150);
            }
        }
    }

    // As the window builds them, for a machine without a simulated shifter.
    app::GameViews games{nullptr, nullptr};
};

TEST_P(WindowGamesPath, TheTestStepTablesWhatTheEvdevNodeReportedWithoutAGrab) {
    const i18n::EnglishOnly english;
    // The simulated shifter's own stored values, which the Skip takes: with
    // QuietShifter's stored gain the first move starts the calibration over.
    sim::ShifterConfig config;
    config.noise = 0;
    EmulatedShifter& shifter = Plug(NodeSpec{}, true, config);
    EmulatedGameNode node(testbed, shifter, GameNodeSpec{});
    Dialog().SetGameViews(&games);
    RunFor(100);  // the first detection links
    ASSERT_TRUE(dlg->LinkOpen());
    // The view opens at the link start, a second later.
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->Games().Active(); }, 3000));
    ASSERT_EQ(dlg->Games().Nodes().size(), 1u);
    EXPECT_EQ(dlg->Games().Nodes()[0].nodes, "event0 and js0");
    EXPECT_EQ(LinesEqual("game node event0 and js0: Korvex Shifter\n"), 1);

    // The link start's intensity change restarts the capture 300 ms later,
    // which would undo a Skip made before it.
    AdvanceTo(loop.Now() + 400);
    ASSERT_TRUE(AdvanceUntil([&] { return controls.GetText(res::id::kAdjust) == "Skip"; }));
    ASSERT_TRUE(dlg->OnButtonClicked(res::id::kAdjust));
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->H8Step() == STEP_H8_TEST; }));

    ASSERT_NO_FATAL_FAILURE(WalkTheGates(node, *shifter.Firmware()));
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->Games().Table().has_value(); }))
        << "test progress " << dlg->Steps().TestProgress();
    EXPECT_EQ(GameTableText(*dlg->Games().Table()), GetParam().table);
    EXPECT_TRUE(AdvanceUntil([&] { return dlg->H8Step() == STEP_H8_FINE_TUNE; }));

    ASSERT_FALSE(node.Requests().empty());
    for (const unsigned long r : node.Requests()) {
        EXPECT_NE(r, static_cast<unsigned long>(EVIOCGRAB)) << "a grab was asked";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Umockdev, WindowGamesPath,
    ::testing::Values(
        MappingCase{"OneButtonPerGate", {1, 2, 3, 4, 5, 6, 7, 8}, Rows({1, 2, 3, 4, 5, 6, 7, 8})},
        MappingCase{"Gear4GivesGear3sButton",
                    {1, 2, 3, 3, 5, 6, 7, 8},
                    Rows({1, 2, 3, 3, 5, 6, 7, 8}) +
                        "Warning: Gear 3 and Gear 4 give games the same button 3 "
                        "(BTN_TRIGGER_HAPPY3), event0 and js0\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::testing
