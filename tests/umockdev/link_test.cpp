// A whole link over hidraw: the same reports at the same times as over the
// simulator's own port, and the shifter's status reports on the map; the
// transfer threads on the node alone, and their stop.
#include <algorithm>

#include "link/transfer_rings.h"
#include "umockdev/umockdev_fixture.h"

namespace korvex::testing {
namespace {

Bytes Padded(std::initializer_list<std::uint8_t> head) {
    Bytes b(head);
    b.resize(12, 0);
    return b;
}

enum class Port { Hidraw, Simulator };

struct PortCase {
    const char* name;
    Port port;
};
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class FirstReportsOfALink : public UmockdevFixture, public ::testing::WithParamInterface<PortCase> {
protected:
    FirstReportsOfALink() : simHost(clock) {}
    ~FirstReportsOfALink() override { dlg.reset(); }

    std::shared_ptr<sim::SimulatedShifter> Attach() {
        if (GetParam().port == Port::Simulator) {
            auto firmware = std::make_shared<sim::SimulatedShifter>(QuietShifter(), clock);
            simHost.Add(firmware);
            hid = &simHost;
            return firmware;
        }
        return Plug(NodeSpec{}).Firmware();
    }

    sim::SimulatedHidHost simHost;
};

TEST_P(FirstReportsOfALink, ProductIdReadThenTheLinkStartOneSecondLater) {
    auto firmware = Attach();
    Dialog();
    RunFor(100);  // the first detection links
    ASSERT_TRUE(dlg->LinkOpen());
    ASSERT_TRUE(WaitUntil([&] { return firmware->Received().size() == 1; }));

    // The product-ID reply comes back before the link start; nothing else
    // goes out in that second. Looked at up to 1097: a tick that starts at
    // 1098 or 1099 and finds reports pauses past 1100, and the link start,
    // due meanwhile, follows that pause at once.
    ASSERT_TRUE(AdvanceUntil([&] { return dlg->Shifter().BootPid() == 0xC17B; }, 900));
    AdvanceTo(1097);
    ASSERT_LT(loop.Now(), 1100u);
    EXPECT_EQ(firmware->Received().size(), 1u);
    ASSERT_TRUE(AdvanceUntil([&] { return !timers.Running(kTimerLinkStart); }, 20));
    ASSERT_TRUE(WaitUntil([&] { return firmware->Received().size() >= 8; }));

    const std::vector<Bytes> expected{
        Padded({1, 4, 0x00, 0x81}),     // product-ID read
        Padded({1, 4, 0x74, 0x80}),     // H8 gain-register read
        Padded({1, 4, 0x6A, 0x80}),     // sequential gain-register read
        Padded({1, 4, 0x12, 0x10}),     // firmware-version read
        Padded({1, 4, 0x03, 0x80}),     // serial-number read
        Padded({1, 10, 1, 0}),          // mode switch on
        Padded({1, 4, 0x6B, 0x80}),     // analog-mode read
        Padded({1, 8, 0x2D, 1, 0x43}),  // intensity set, default
    };
    const auto received = firmware->Received();
    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i].bytes, expected[i]) << "report " << i;
    }
    // The link start: one second after the link opened, a pause of 10 ms,
    // then the group at once (2 ms later when a tick that found reports
    // pausing just then came first).
    EXPECT_EQ(received[0].time, 100u);
    EXPECT_GE(received[1].time, 1110u);
    EXPECT_LE(received[1].time, 1112u);
    for (std::size_t i = 2; i < received.size(); ++i) {
        EXPECT_EQ(received[i].time, received[1].time) << "report " << i;
    }

    // The replies fill the dialog; status reports reach the trace map (the
    // lever rests in neutral, inside the map's marked area).
    ASSERT_TRUE(AdvanceUntil([&] {
        return dlg->Gains().Valid() && dlg->Shifter().FirmwareVersion() == 0x0102 &&
               dlg->Lever().X() > 5 && dlg->Lever().X() < 250 && dlg->Lever().Y() > 5 &&
               dlg->Lever().Y() < 250 &&
               dlg->Trace().Cell(dlg->Lever().Y(), dlg->Lever().X()) == TraceMap::kLeverMark;
    })) << "gains read "
        << dlg->Gains().Valid() << ", firmware " << dlg->Shifter().FirmwareVersion()
        << ", last position " << dlg->Lever().X() << "," << dlg->Lever().Y();
    EXPECT_TRUE(firmware->ModeSwitchOn());
}

INSTANTIATE_TEST_SUITE_P(Umockdev, FirstReportsOfALink,
                         ::testing::Values(PortCase{"Hidraw", Port::Hidraw},
                                           PortCase{"Simulator", Port::Simulator}),
                         [](const auto& p) { return std::string(p.param.name); });

// The threads on the node, without the dialog: the test plays the tick.
class TransferOverHidraw : public UmockdevFixture {};

TEST_F(TransferOverHidraw, ReportsGoBothWaysAndTheStopEndsTheReadersWait) {
    EmulatedShifter& shifter = Plug(NodeSpec{}, false);
    HidOpenResult opened = host.Open(shifter.Path());
    ASSERT_NE(opened.device, nullptr) << opened.error;
    TransferRings rings(opened.device->InputReportLength(), opened.device->OutputReportLength());
    InputRing& input = rings.input;
    OutputRing& output = rings.output;
    ThreadedTransport transport;
    transport.Start(rings.For(opened.device.get()));

    const Bytes command = Padded({1, 4, 0x00, 0x81});
    auto slot = output.ProducerSlot();
    std::copy(command.begin(), command.end(), slot.begin());
    output.AdvanceWrite();
    ASSERT_TRUE(WaitUntil([&] { return shifter.ReceivedCount() == 1; }));
    EXPECT_EQ(shifter.DeviceReceived()[0], command);

    // The reader waits for this report in one long read, and starts the next
    // as soon as it has handed it over.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Bytes reply = Padded({2, 0, 0x00, 0x81, 0x7B, 0xC1});
    shifter.DeviceSend(reply);
    ASSERT_TRUE(WaitUntil([&] { return !input.Empty(); }, std::chrono::seconds(2)));
    const auto in = input.ConsumerSlot();
    EXPECT_EQ(Bytes(in.begin(), in.end()), reply);
    input.AdvanceRead();

    // Stopped at once, the threads are gone well within the read's time-out
    // (which they would otherwise have waited out).
    const auto start = std::chrono::steady_clock::now();
    transport.RequestStop();
    transport.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(ThreadedTransport::kInterruptibleReadTimeoutMs * 4 / 5));
    EXPECT_FALSE(transport.DeviceLost());
    EXPECT_TRUE(input.Empty());
}

}  // namespace
}  // namespace korvex::testing
