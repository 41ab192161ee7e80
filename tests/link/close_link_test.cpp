// Ending a link: the last commands, the stop of both threads, a lost device
// and a new link after the old one.
#include <chrono>
#include <thread>

#include "link/link_fixture.h"

namespace korvex::testing {
namespace {

using namespace std::chrono_literals;

const Bytes kModeOff = Padded({1, 10, 0, 0});

class CloseLinkTest : public LinkFixture {
protected:
    std::shared_ptr<FakeDeviceState> OpenLink(const std::string& path = "/dev/hidraw4") {
        auto dev = host.Attach(path);
        Dialog();
        dlg->DetectDevice();
        EXPECT_TRUE(dlg->LinkOpen());
        EXPECT_TRUE(dev->WaitForWrites(1));  // the product-ID read
        return dev;
    }
};

struct GainCase {
    const char* name;
    bool gainRegsValid;
    bool sequential;
    Bytes firstReport;  // empty: only the mode switch off goes out
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class ClosingALink : public CloseLinkTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(ClosingALink, SendsTheLastCommandsApartThenJoinsBothThreads) {
    const GainCase& c = GetParam();
    auto dev = OpenLink();
    // The stored gains' replies, and the mode switch in the lever's report.
    if (c.gainRegsValid) {
        Arrive(*dev, {Padded({2, 0, kMainProduct.h8GainReply, 0, 0x21}),
                      Padded({2, 0, kMainProduct.seqGainReply, 0, 0x33})});
    }
    if (c.sequential) {
        RunFor(600);  // past the skip window the dialog starts with
        Arrive(*dev, {Padded({1, 0, 0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80})});
    }
    ASSERT_EQ(dlg->SequentialMode(), c.sequential);
    WaitForWriterIdle();
    const std::size_t before = dev->WriteCount();
    const std::uint32_t t0 = clock.TimeGetTime();

    dlg->CloseLink();

    auto writes = dev->Writes();
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
    if (c.firstReport.empty()) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].bytes, kModeOff);
        EXPECT_EQ(writes[0].time, t0 + 50);
    } else {
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].bytes, c.firstReport);
        EXPECT_EQ(writes[0].time, t0);
        EXPECT_EQ(writes[1].bytes, kModeOff);
        EXPECT_EQ(writes[1].time, t0 + 50);
    }
    EXPECT_EQ(clock.TimeGetTime(), t0 + 150);
    EXPECT_FALSE(dlg->Gains().Valid());

    // Both threads have ended before the handle went.
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->Link().Transport());
    EXPECT_FALSE(dlg->Link().Device());
    EXPECT_TRUE(dev->Destroyed());
    EXPECT_FALSE(dev->DestroyedWhileBusy());
    EXPECT_TRUE(LinkControls(false, false));
    const int reads = dev->Reads();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(dev->Reads(), reads);

    // A second close sends nothing and takes no pause.
    dlg->CloseLink();
    EXPECT_EQ(dev->WriteCount(), before + writes.size());
    EXPECT_EQ(clock.TimeGetTime(), t0 + 150);
}

INSTANTIATE_TEST_SUITE_P(
    Link, ClosingALink,
    ::testing::Values(GainCase{"GainNotRead", false, false, {}},
                      GainCase{"H8GainRead", true, false, Padded({1, 8, 0x2D, 1, 0x21})},
                      GainCase{"SequentialGainRead", true, true, Padded({1, 8, 0x2D, 1, 0x33})}),
    [](const ::testing::TestParamInfo<GainCase>& p) { return std::string(p.param.name); });

TEST_F(CloseLinkTest, WithoutALinkSendsNothingAndDisablesTheControls) {
    Dialog();
    dlg->CloseLink();
    EXPECT_EQ(clock.TotalSlept(), 0u);
    EXPECT_TRUE(LinkControls(false, false));
    dlg->CloseLink();
}

TEST_F(CloseLinkTest, UnpluggedShifterClosesTheLinkOnce) {
    auto dev = host.Attach("/dev/hidraw4");
    Dialog();
    RunFor(100);
    ASSERT_TRUE(dlg->LinkOpen());
    ASSERT_TRUE(dev->WaitForWrites(1));

    dev->Unplug();
    host.DetachAll();
    ASSERT_TRUE(WaitUntil([&] { return timers.HasPosted(); }));
    RunFor(49);
    EXPECT_TRUE(dlg->LinkOpen());
    RunFor(1);
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_FALSE(dlg->Link().Transport());
    EXPECT_TRUE(dev->Destroyed());
    EXPECT_FALSE(dev->DestroyedWhileBusy());
    EXPECT_TRUE(LinkControls(false, false));
    EXPECT_EQ(dev->DisconnectedReads(), 1);

    // Nothing restarts the lost-device timer; detection searches again every
    // 500 ms and finds nothing.
    const int detections = LinesEqual("DetectDevice...\n");
    RunFor(2000);
    EXPECT_EQ(TimerStarts(kTimerLostDevice, 50), 1);
    EXPECT_FALSE(timers.Running(kTimerLostDevice));
    EXPECT_EQ(timers.Period(kTimerDetect), 500u);
    EXPECT_EQ(LinesEqual("DetectDevice...\n"), detections + 4);
    EXPECT_FALSE(dlg->LinkOpen());
    EXPECT_TRUE(LinkControls(false, true));
    int modeOff = 0;
    for (auto& w : dev->Writes()) modeOff += w.bytes == kModeOff;
    EXPECT_EQ(modeOff, 1);

    // Closing the dialog afterwards finds no link left, and ends the search.
    const auto writes = dev->WriteCount();
    dlg->OnClose();
    EXPECT_EQ(dev->WriteCount(), writes);
    EXPECT_FALSE(timers.Running(kTimerDetect));
}

// A shifter pulled and plugged straight back in: the plug's notification
// comes while the old link is still open or closing and is ignored, so only
// the search that follows every close can find it. Without udevd there is no
// notification at all until the next rescan.
struct ReplugCase {
    const char* name;
    std::uint32_t replugAfterMs;  // after the failed read, before the close ends
    bool notified;                // a device-change notification for the plug
};
void PrintTo(const ReplugCase& c, std::ostream* os) { *os << c.name; }

class ReplugWhileClosing : public CloseLinkTest,
                           public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(ReplugWhileClosing, LinksTheShifterAgain) {
    const ReplugCase& c = GetParam();
    auto old = OpenLink("/dev/hidraw4");
    old->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return timers.HasPosted(); }));
    dlg->OnDeviceChange();  // the pull: ignored, the link is still open
    RunFor(c.replugAfterMs);
    host.DetachAll();
    auto fresh = host.Attach("/dev/hidraw4");
    if (c.notified) dlg->OnDeviceChange();
    RunFor(50 - c.replugAfterMs);
    ASSERT_FALSE(dlg->LinkOpen());  // closed, 150 ms of pauses taken

    RunFor(499);
    EXPECT_FALSE(dlg->LinkOpen());
    RunFor(1);
    ASSERT_TRUE(dlg->LinkOpen());
    EXPECT_EQ(host.opened, (std::vector<std::string>{"/dev/hidraw4", "/dev/hidraw4"}));
    ASSERT_TRUE(fresh->WaitForWrites(1));
    EXPECT_EQ(fresh->Writes()[0].bytes, Padded({1, 4, 0x00, 0x81}));
    EXPECT_TRUE(LinkControls(true, true));
    EXPECT_FALSE(timers.Running(kTimerDetect));
}

INSTANTIATE_TEST_SUITE_P(Link, ReplugWhileClosing,
                         ::testing::Values(ReplugCase{"NotifiedWhileTheLinkIsOpen", 10, true},
                                           ReplugCase{"NotifiedAfterTheClose", 50, true},
                                           ReplugCase{"NeverNotified", 10, false}),
                         [](const ::testing::TestParamInfo<ReplugCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(CloseLinkTest, NewLinkStartsWithEmptyRingsAndSendsNothingOfTheOldOne) {
    auto old = OpenLink("/dev/hidraw4");
    old->SetEndlessReport(Padded({1, 0, 0, 0x40, 0x50, 0, 0, 0, 0, 0, 0, 0x21}));
    ASSERT_TRUE(WaitUntil([&] { return dlg->Link().Input().Full(); }));
    dlg->CloseLink();
    const auto oldWrites = old->WriteCount();

    // Left over: 255 input reports and one output report nobody sent.
    auto& out = dlg->Link().Output();
    auto slot = out.ProducerSlot();
    std::fill(slot.begin(), slot.end(), 0);
    slot[0] = 1;
    slot[1] = 0x77;
    out.AdvanceWrite();

    // The shifter is replugged on the same path.
    host.DetachAll();
    auto fresh = host.Attach("/dev/hidraw4");
    dlg->OnDeviceChange();
    RunFor(499);
    ASSERT_FALSE(dlg->LinkOpen());
    dlg->DetectDevice();
    ASSERT_TRUE(dlg->LinkOpen());

    EXPECT_EQ(dlg->Link().Input().ReadIndex(), 0);
    EXPECT_EQ(dlg->Link().Input().WriteIndex(), 0);  // the new shifter is silent
    ASSERT_TRUE(fresh->WaitForWrites(1));
    WaitForWriterIdle();
    auto writes = fresh->Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, Padded({1, 4, 0x00, 0x81}));
    EXPECT_EQ(old->WriteCount(), oldWrites);
}

}  // namespace
}  // namespace korvex::testing
