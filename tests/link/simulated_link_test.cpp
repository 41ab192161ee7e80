// A whole link against the simulated shifter on the real transfer threads:
// the program cannot tell it from hardware, so what holds here is what a
// real shifter sees.
#include <chrono>
#include <thread>

#include "link/link_fixture.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::testing {
namespace {

using namespace std::chrono_literals;

class SimulatedLink : public LinkFixture {
protected:
    SimulatedLink() : simHost(clock) {
        hid = &simHost;
        sim::ShifterConfig config;
        config.storedH8Gain = 0x21;
        shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        path = simHost.Add(shifter);
    }
    // The link's threads use the simulated devices: end them first.
    ~SimulatedLink() override { dlg.reset(); }

    // Runs the dialog in 40 ms steps, letting the reader catch up in real
    // time between them, until done() holds.
    template <class Pred>
    bool RunUntil(Pred done, int maxSteps = 200) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            RunFor(40);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    std::vector<Bytes> ReceivedSince(std::size_t from) {
        std::vector<Bytes> out;
        auto all = shifter->Received();
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].bytes);
        return out;
    }

    sim::SimulatedHidHost simHost;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    std::string path;
};

TEST_F(SimulatedLink, LinkStartRepliesArriveAndCloseGivesTheShifterBackItsGain) {
    Dialog();
    RunFor(100);
    ASSERT_TRUE(dlg->LinkOpen());
    // The replies come in over real threads: wait for the last one the
    // checks below read (the firmware version follows the stored gains).
    ASSERT_TRUE(RunUntil([&] {
        return dlg->Shifter().BootPid() == 0xC17B && dlg->Gains().Valid() &&
               dlg->Shifter().FirmwareVersion() != -1;
    }));
    EXPECT_TRUE(shifter->ModeSwitchOn());
    EXPECT_NE(dlg->Shifter().FirmwareVersion(), -1);

    const std::size_t before = shifter->Received().size();
    dlg->OnClose();
    EXPECT_EQ(ReceivedSince(before),
              (std::vector<Bytes>{Padded({1, 8, 0x2D, 1, 0x21}), Padded({1, 10, 0, 0})}));
    EXPECT_FALSE(shifter->ModeSwitchOn());
    EXPECT_FALSE(shifter->Linked());
}

TEST_F(SimulatedLink, UnplugClosesTheLinkAndReplugLinksAgain) {
    Dialog();
    RunFor(100);
    ASSERT_TRUE(RunUntil([&] { return dlg->Shifter().BootPid() == 0xC17B; }));

    simHost.Unplug(path);
    ASSERT_TRUE(RunUntil([&] { return !dlg->LinkOpen(); }));
    EXPECT_TRUE(LinkControls(false, false));

    simHost.Plug(path);
    dlg->OnDeviceChange();
    ASSERT_TRUE(RunUntil([&] { return dlg->LinkOpen() && dlg->Shifter().BootPid() == 0xC17B; }));
    EXPECT_EQ(dlg->Link().Input().SlotBytes(), 12u);
}

}  // namespace
}  // namespace korvex::testing
