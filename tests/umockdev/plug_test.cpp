// Plugging and pulling emulated shifters: the udev monitor and the rescan
// without udevd as the desktop program uses them, a lost node closing the
// link once, a quick replug linking again, and a second shifter.
#include <poll.h>

#include "link/shifter_contract.h"
#include "link/transfer_threads.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

const Bytes kProductIdRead = [] {
    // Built in place: growing a four-byte list trips a false array-bounds
    // warning in optimised builds.
    Bytes b(12, 0);
    b[0] = 1;
    b[1] = 4;
    b[3] = 0x81;
    return b;
}();

class PlugAndPull : public UmockdevFixture {
protected:
    // Device changes from the udev monitor, as the window's socket notifier
    // passes them on.
    void WatchUdev() {
        monitor = hid::UdevMonitor::Create();
        ASSERT_NE(monitor, nullptr);
        watch = [this] {
            pollfd p{monitor->Fd(), POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !monitor->Drain()) return false;
            changeTimes.push_back(loop.Now());
            return true;
        };
    }
    // Without udevd: a rescan every second of dialog time.
    void WatchByRescan() {
        watcher = std::make_unique<hid::NodeSetWatcher>([this] {
            return hid::ScanNodeIdentities(host, contract::kVendorId, contract::kProductId);
        });
        watcher->Poll();
        nextScan = loop.Now() + 1000;
        watch = [this] {
            if (loop.Now() < nextScan) return false;
            nextScan += 1000;
            if (!watcher->Poll()) return false;
            changeTimes.push_back(loop.Now());
            return true;
        };
    }
    // Links to the first shifter and lets its link start pass.
    void LinkUp(EmulatedShifter& shifter) {
        Dialog();
        ASSERT_TRUE(
            AdvanceUntil([&] { return dlg->LinkOpen() && dlg->Shifter().BootPid() == 0xC17B; }));
        ASSERT_TRUE(AdvanceUntil(
            [&] { return dlg->Gains().Valid() && shifter.Firmware()->Received().size() >= 8; }));
    }
    std::vector<std::string> ListedPaths() {
        std::vector<std::string> out;
        for (auto& d : host.Enumerate(contract::kVendorId, contract::kProductId)) {
            out.push_back(d.path);
        }
        return out;
    }

    std::unique_ptr<hid::UdevMonitor> monitor;
    std::unique_ptr<hid::NodeSetWatcher> watcher;
    std::uint64_t nextScan = 0;
    std::vector<std::uint64_t> changeTimes;  // dialog time of each change passed on
};

TEST_F(PlugAndPull, ShifterAddedToTheTestbedIsFoundThroughTheUdevMonitor) {
    WatchUdev();
    Dialog();
    AdvanceTo(250);
    ASSERT_FALSE(dlg->LinkOpen());
    EXPECT_EQ(timers.Period(kTimerDetect), 100u);
    EXPECT_TRUE(changeTimes.empty());

    EmulatedShifter& shifter = Plug(NodeSpec{});
    AdvanceTo(loop.Now() + 10);
    ASSERT_EQ(changeTimes.size(), 1u);
    EXPECT_EQ(timers.Period(kTimerDetect), 500u);
    const std::uint64_t noticed = changeTimes[0];
    AdvanceTo(noticed + 490);
    EXPECT_FALSE(dlg->LinkOpen());
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->LinkOpen(); }, 30));
    EXPECT_EQ(dlg->Shifter().Path(), "/dev/hidraw0");
    ASSERT_TRUE(WaitUntil([&] { return shifter.Firmware()->Received().size() == 1; }));
    EXPECT_EQ(shifter.Firmware()->Received()[0].bytes, kProductIdRead);
    // Linked by the detection half a second after the notification (a
    // tick's 2 ms pause may come first).
    EXPECT_GE(shifter.Firmware()->Received()[0].time, noticed + 500);
    EXPECT_LE(shifter.Firmware()->Received()[0].time, noticed + 502);
}

// The shifter pulled and plugged back in on the same node while no dialog
// time passes: the plug's notification arrives while the old link is still
// open (udev), or no notification tells the two apart at all (a rescan that
// compared paths only). Either way the program must link the new node.
struct ReplugCase {
    const char* name;
    bool udev;
};
void PrintTo(const ReplugCase& c, std::ostream* os) { *os << c.name; }

class QuickReplug : public PlugAndPull, public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(QuickReplug, ClosesTheLinkOnceAndLinksTheNewNode) {
    if (GetParam().udev) {
        WatchUdev();
    } else {
        WatchByRescan();
    }
    NodeSpec spec;
    EmulatedShifter& first = Plug(spec);
    LinkUp(first);
    const std::vector<std::string> identitiesBefore =
        hid::ScanNodeIdentities(host, contract::kVendorId, contract::kProductId);
    const std::size_t firstReceived = first.Firmware()->Received().size();
    changeTimes.clear();

    const std::uint64_t pulled = loop.Now();
    first.Unplug();
    spec.hidNumber = 2;  // the kernel numbers the new hid device afresh
    EmulatedShifter& second = Plug(spec);
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{"/dev/hidraw0"});
    EXPECT_NE(hid::ScanNodeIdentities(host, contract::kVendorId, contract::kProductId),
              identitiesBefore);

    // The reader sees the node go at its next batch (real time; the dialog's
    // time stands still meanwhile): the link closes 50 ms later, once.
    ASSERT_TRUE(WaitUntil([&] {
        auto* transport = dynamic_cast<ThreadedTransport*>(dlg->Link().Transport());
        return transport && transport->DeviceLost();
    }));
    ASSERT_TRUE(AdvanceUntil([&] { return !dlg->LinkOpen(); }, 200));
    const std::uint64_t closed = loop.Now();
    // The lost-device timer and the close's pauses, to the step.
    EXPECT_LE(closed, pulled + 50 + 150 + 10);
    EXPECT_EQ(TimerStarts(kTimerLostDevice, 50), 1);
    EXPECT_EQ(first.Firmware()->Received().size(), firstReceived);  // nothing after the pull

    // Detection runs again after the close and finds the new node (a rescan
    // that sees the change in between restarts its half second).
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->LinkOpen(); }, 1000));
    ASSERT_TRUE(WaitUntil([&] { return second.Firmware()->Received().size() == 1; }));
    EXPECT_EQ(second.Firmware()->Received()[0].bytes, kProductIdRead);
    const std::uint32_t linked = second.Firmware()->Received()[0].time;
    EXPECT_GE(linked, closed + 500);
    EXPECT_LE(linked, closed + (GetParam().udev ? 502 : 1002));
    ASSERT_TRUE(AdvanceUntil([&] { return second.Firmware()->Received().size() >= 8; }, 1100));
    EXPECT_EQ(TimerStarts(kTimerLostDevice, 50), 1);

    // The monitor heard the pull and the plug while the link was open; the
    // rescan sees the new node at its next pass though the path is the same.
    AdvanceTo(pulled + 1000);
    ASSERT_FALSE(changeTimes.empty());
    if (GetParam().udev) {
        EXPECT_LT(changeTimes.front(), closed);
    } else {
        EXPECT_EQ(changeTimes.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, QuickReplug,
                         ::testing::Values(ReplugCase{"UdevMonitor", true},
                                           ReplugCase{"RescanWithoutUdevd", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlugAndPull, SecondShifterWaitsUntilTheFirstIsPulled) {
    WatchUdev();
    NodeSpec a;
    NodeSpec b;
    b.usbPort = 2;
    b.hidraw = 1;
    b.hidNumber = 2;
    Plug(a);
    Plug(b);
    const std::vector<std::string> listed = ListedPaths();
    ASSERT_EQ(listed.size(), 2u);
    EmulatedShifter& linked = *shifters[listed[0] == "/dev/hidraw0" ? 0 : 1];
    EmulatedShifter& waiting = *shifters[listed[0] == "/dev/hidraw0" ? 1 : 0];

    LinkUp(linked);
    EXPECT_EQ(dlg->Shifter().Path(), listed[0]);
    EXPECT_EQ(waiting.Opens(), 0);
    EXPECT_TRUE(waiting.Firmware()->Received().empty());

    linked.Unplug();
    ASSERT_TRUE(AdvanceUntil([&] { return !dlg->LinkOpen(); }, 200));
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->LinkOpen(); }, 600));
    EXPECT_EQ(dlg->Shifter().Path(), waiting.Path());
    ASSERT_TRUE(WaitUntil([&] { return waiting.Firmware()->Received().size() == 1; }));
    EXPECT_EQ(waiting.Firmware()->Received()[0].bytes, kProductIdRead);
    EXPECT_EQ(TimerStarts(kTimerLostDevice, 50), 1);
}

}  // namespace
}  // namespace korvex::testing
