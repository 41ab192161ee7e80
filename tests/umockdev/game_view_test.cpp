// The Linux game view (udev and libevdev, unchanged) against emulated evdev
// nodes beside emulated hidraw nodes: which nodes belong to which shifter,
// the changes read without blocking, and no grab ever asked.
#include <gtest/gtest.h>
// clang-format off
#include <sys/ioctl.h>
#include <linux/input.h>
// clang-format on

#include <string>
#include <vector>

#include "hidraw/evdev_game_view.h"
#include "support/wait_until.h"
#include "umockdev/as_other_user.h"
#include "umockdev/emulated_game_node.h"
#include "umockdev/emulated_shifter.h"

namespace korvex::testing {
namespace {

// Opens game views on the hidraw paths of emulated shifters and checks which evdev nodes they
// list, what they say of a node they cannot read, and how changes and a hang-up arrive. The view
// only gives changes when asked, so the tests poll Take, which appends to the shared list and
// returns false once the node has gone. Each test plugs its shifter first, then the game node that
// refers to it, and opens the view last.
class EvdevGameView : public ::testing::Test {
protected:
    // Takes until a change matching pred has come; all of them kept.
    template <class Pred>
    bool TakeUntil(GameView& view, Pred pred) {
        // One Take may append several changes, so only those from before onwards are checked.
        // Changes behind a match in the same batch stay in taken, but a later call does not look
        // at them.
        return WaitUntil([&] {
            const std::size_t before = taken.size();
            // Take stands left of && so that it runs on every poll; once it has returned false,
            // present stays false.
            present = view.Take(++now, taken) && present;
            for (std::size_t i = before; i < taken.size(); ++i) {
                if (pred(taken[i])) return true;
            }
            // A view that has ended stops the wait as well, so a true result does not prove a
            // match: callers must also check present.
            return !present;
        });
    }

    Testbed testbed;
    hid::EvdevGameViewSource source;
    std::vector<GameChange> taken;
    std::uint32_t now = 0;
    bool present = true;
};

TEST_F(EvdevGameView, ListsTheNodesOfTheSameUsbDeviceOnly) {
    EmulatedShifter first(testbed, NodeSpec{}, nullptr);
    NodeSpec spec2;
    // Port, hidraw number and hid number differ while vendor and product ids stay the same, so the
    // ids cannot tell the two shifters apart.
    spec2.usbPort = 2;
    spec2.hidraw = 1;
    spec2.hidNumber = 2;
    EmulatedShifter second(testbed, spec2, nullptr);
    EmulatedGameNode node1(testbed, first, GameNodeSpec{});
    EmulatedGameNode node2(testbed, second, GameNodeSpec{8, 1, 1, 4, true});

    auto view = source.Open(first.Path());
    ASSERT_EQ(view->Nodes().size(), 1u);
    const GameNode& n = view->Nodes()[0];
    EXPECT_EQ(n.nodes, "event0 and js0");
    EXPECT_EQ(n.path, "/dev/input/event0");
    EXPECT_EQ(n.name, "Korvex Shifter");
    EXPECT_TRUE(n.readable) << n.error;
    ASSERT_EQ(n.buttons.size(), 10u);
    EXPECT_EQ(n.buttons[0].name, "BTN_TRIGGER_HAPPY1");
    EXPECT_EQ(n.buttons[9].name, "BTN_TRIGGER_HAPPY10");
    ASSERT_EQ(n.axes.size(), 2u);
    EXPECT_EQ(n.axes[0].name, "ABS_X");
    EXPECT_EQ(n.axes[1].name, "ABS_Y");

    auto other = source.Open(second.Path());
    ASSERT_EQ(other->Nodes().size(), 1u);
    EXPECT_EQ(other->Nodes()[0].nodes, "event1 and js1");
    EXPECT_EQ(other->Nodes()[0].buttons.size(), 4u);
}

TEST_F(EvdevGameView, NoInputSiblingNoNodeAndAnUnknownPathNone) {
    EmulatedShifter shifter(testbed, NodeSpec{}, nullptr);
    // The result is dereferenced unchecked: Open must give an empty view, not null, when it finds
    // nothing.
    EXPECT_TRUE(source.Open(shifter.Path())->Nodes().empty());
    EXPECT_TRUE(source.Open("/dev/hidraw9")->Nodes().empty());
}

struct UnreadableCase {
    const char* name;
    bool devNode;  // false: udev lists a node /dev lacks
    bool asRoot;   // false: opened by a user the node's permissions refuse
    std::string error;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableGameNode : public EvdevGameView,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableGameNode, IsNamedWithWhyAndReadsNothing) {
    const UnreadableCase& c = GetParam();
    EmulatedShifter shifter(testbed, NodeSpec{}, nullptr);
    GameNodeSpec spec;
    spec.devNode = c.devNode;
    EmulatedGameNode node(testbed, shifter, spec);
    std::unique_ptr<GameView> view;
    if (c.asRoot) {
        view = source.Open(shifter.Path());
    } else {
        // Must come before the switch of user: the tree starts out private, and the open would
        // otherwise fail on the way to the node instead of on the node's own permissions.
        testbed.OpenToEveryone();
        AsOtherUser([&] { view = source.Open(shifter.Path()); });
    }
    ASSERT_EQ(view->Nodes().size(), 1u);
    EXPECT_FALSE(view->Nodes()[0].readable);
    EXPECT_EQ(view->Nodes()[0].error, c.error);
    // An unreadable node does not count as a hang-up, so Take still returns true.
    EXPECT_TRUE(view->Take(1, taken));
    EXPECT_TRUE(taken.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Umockdev, UnreadableGameNode,
    ::testing::Values(UnreadableCase{"NoNode", false, true,
                                     "/dev/input/event0: No such file or directory"},
                      UnreadableCase{"NoPermission", true, false,
                                     "no permission to read /dev/input/event0 (a game run by "
                                     "this user cannot read it either)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EvdevGameView, ReadsButtonsAndAxesWithoutAGrabAndEndsAtTheHangUp) {
    EmulatedShifter shifter(testbed, NodeSpec{}, nullptr);
    EmulatedGameNode node(testbed, shifter, GameNodeSpec{});
    auto view = source.Open(shifter.Path());
    ASSERT_EQ(view->Nodes().size(), 1u);
    ASSERT_TRUE(view->Nodes()[0].readable) << view->Nodes()[0].error;

    // The first take hands over the state at the open: the axes' values.
    ASSERT_TRUE(view->Take(++now, taken));
    // Only the two axes report a starting value; buttons that are not pressed add nothing.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, GameControlKind::Axis);
    EXPECT_EQ(taken[0].value, 128);
    taken.clear();
    // Nothing waiting: the take returns at once with nothing.
    ASSERT_TRUE(view->Take(++now, taken));
    EXPECT_TRUE(taken.empty());

    node.Send(EV_KEY, BTN_TRIGGER_HAPPY3, 1);
    ASSERT_TRUE(TakeUntil(*view, [](const GameChange& c) {
        // control is the index into the node's button list, counted from 0: BTN_TRIGGER_HAPPY1 is
        // 0, so BTN_TRIGGER_HAPPY3 is 2.
        return c.kind == GameControlKind::Button && c.control == 2 && c.value == 1;
    }));
    node.Send(EV_ABS, ABS_Y, 30);
    ASSERT_TRUE(TakeUntil(*view, [](const GameChange& c) {
        return c.kind == GameControlKind::Axis && c.control == 1 && c.value == 30;
    }));
    node.Send(EV_KEY, BTN_TRIGGER_HAPPY3, 0);
    ASSERT_TRUE(TakeUntil(*view, [](const GameChange& c) {
        return c.kind == GameControlKind::Button && c.control == 2 && c.value == 0;
    }));
    // Rules out that one of the waits above ended because the view did.
    EXPECT_TRUE(present);

    // Read only: no grab, and no request that sets anything on the node.
    const auto requests = node.Requests();
    // With an empty log the loop below would pass without checking anything.
    EXPECT_FALSE(requests.empty());
    for (const unsigned long r : requests) {
        EXPECT_NE(r, static_cast<unsigned long>(EVIOCGRAB)) << "a grab was asked";
        // _IOC_WRITE marks requests that hand data to the kernel; queries carry only _IOC_READ.
        EXPECT_EQ(_IOC_DIR(r) & _IOC_WRITE, 0u) << std::hex << "request 0x" << r;
    }

    node.HangUp();
    EXPECT_TRUE(WaitUntil([&] { return !view->Take(++now, taken); }));
}

}  // namespace
}  // namespace korvex::testing
