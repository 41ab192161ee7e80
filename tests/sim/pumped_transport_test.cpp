// The virtual-time transport: what one pump moves between the rings and the
// device, and how it ends a link whose device is gone.
#include "manual_ports/pumped_transport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace korvex {
namespace {

using Report = std::vector<std::uint8_t>;

// A status report: buttons word, X, Y, gain; the further points equal X, Y.
Report Status(int buttons, int x, int y, int gain) {
    const auto b = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    return {1,    b(buttons), b(buttons >> 8), b(x), b(y), b(x), b(y), b(x), b(y),
            b(x), b(y),       b(gain)};
}

// A device whose reads follow a script; every write is kept.
class ScriptedDevice final : public HidDevice {
public:
    std::size_t InputReportLength() const override { return 12; }
    std::size_t OutputReportLength() const override { return 12; }
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        EXPECT_EQ(timeoutMs, 0) << "a virtual-time pump never waits";
        ++reads;
        if (script.empty()) return {HidStatus::Timeout, 0};
        auto [status, bytes] = script.front();
        script.pop_front();
        // Whatever a failing read leaves in the buffer must not be handed on.
        std::fill(buf.begin(), buf.end(), 0xEE);
        if (status == HidStatus::Ok) {
            std::fill(buf.begin(), buf.end(), 0);
            std::copy_n(bytes.begin(), std::min(bytes.size(), buf.size()), buf.begin());
        }
        return {status, status == HidStatus::Ok ? bytes.size() : 0};
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        written.emplace_back(report.begin(), report.end());
        return {HidStatus::Ok, report.size()};
    }

    std::deque<std::pair<HidStatus, Report>> script;
    std::vector<Report> written;
    int reads = 0;
};

class PumpedTransportPump : public ::testing::Test {
protected:
    void SetUp() override {
        input.Reset(12);
        output.Reset(12);
        transport.Start({&device, &input, &output, [this] { ++lostSignals; }});
    }
    void Script(HidStatus status, Report bytes = {}) { dev->script.emplace_back(status, bytes); }
    // Puts a report on the output ring as the command builders do.
    void Queue(const Report& bytes) {
        auto slot = output.ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        std::copy(bytes.begin(), bytes.end(), slot.begin());
        output.AdvanceWrite();
    }
    // Takes the input ring's reports as the tick would.
    std::vector<Report> TakeInput() {
        std::vector<Report> in;
        auto& ring = input;
        while (!ring.Empty()) {
            auto slot = ring.ConsumerSlot();
            in.emplace_back(slot.begin(), slot.end());
            ring.AdvanceRead();
        }
        return in;
    }

    ScriptedDevice device;
    ScriptedDevice* dev = &device;
    InputRing input;
    OutputRing output;
    int lostSignals = 0;
    PumpedTransport transport;
};

TEST_F(PumpedTransportPump, SendsEveryQueuedReportWholeAndInOrder) {
    Queue({1, 4, 0x00, 0x81});
    Queue({1, 10, 1});
    Queue({1, 11});
    const PumpCounts counts = transport.Pump();
    ASSERT_EQ(dev->written.size(), 3u);
    EXPECT_EQ(counts.sent, 3u);
    EXPECT_EQ(dev->written[0], (Report{1, 4, 0x00, 0x81, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dev->written[1][1], 10);
    EXPECT_EQ(dev->written[2][1], 11);
    EXPECT_TRUE(output.Empty());
}

TEST_F(PumpedTransportPump, ReadsWhatIsDueUntilTheDeviceHasNothing) {
    Script(HidStatus::Ok, Status(0, 10, 20, 9));
    Script(HidStatus::Ok, {2, 0, 0x0B, 0, 1, 2, 3, 4});
    PumpCounts counts = transport.Pump();
    EXPECT_EQ(counts.received, 2u);
    EXPECT_EQ(dev->reads, 3);  // the third read timed out
    const auto in = TakeInput();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0], Status(0, 10, 20, 9));
    EXPECT_EQ(in[1], (Report{2, 0, 0x0B, 0, 1, 2, 3, 4, 0, 0, 0, 0}));

    counts = transport.Pump();
    EXPECT_EQ(counts.received, 0u);
}

TEST_F(PumpedTransportPump, StopsReadingWhenTheInputRingIsFull) {
    for (int i = 0; i < 300; ++i) Script(HidStatus::Ok, Status(0, i & 0xFF, 1, 9));
    transport.Pump();
    EXPECT_TRUE(input.Full());
    EXPECT_EQ(input.Count(), 255);
    EXPECT_EQ(dev->script.size(), 300u - 255u);  // nothing read that had no room
    TakeInput();
    transport.Pump();
    EXPECT_TRUE(dev->script.empty());
}

TEST_F(PumpedTransportPump, AFailedReadHandsOverAZeroSlotAndTriesAgainLater) {
    Script(HidStatus::Error);
    Script(HidStatus::Ok, Status(0, 1, 2, 9));
    transport.Pump();
    auto in = TakeInput();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0], Report(12, 0));
    transport.Pump();
    in = TakeInput();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0][0], 1);
}

TEST_F(PumpedTransportPump, ALostDeviceIsSignalledOnceAndReadingStops) {
    Script(HidStatus::Ok, Status(0, 1, 2, 9));
    Script(HidStatus::Disconnected);
    Script(HidStatus::Disconnected);
    transport.Pump();
    EXPECT_TRUE(transport.Lost());
    const auto in = TakeInput();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1], Report(12, 0));
    const int reads = dev->reads;
    transport.Pump();
    transport.Pump();
    EXPECT_EQ(dev->reads, reads);
    EXPECT_TRUE(TakeInput().empty());
    // The owner hears of it once, as from the reader's side.
    EXPECT_EQ(lostSignals, 1);
}

TEST_F(PumpedTransportPump, MovesNothingOnceStopped) {
    Script(HidStatus::Ok, Status(0, 1, 2, 9));
    Queue({1, 10, 0});
    transport.RequestStop();
    transport.RequestStop();  // safe to repeat
    transport.Join();
    const PumpCounts counts = transport.Pump();
    EXPECT_EQ(counts.sent + counts.received, 0u);
    EXPECT_TRUE(dev->written.empty());
    EXPECT_EQ(dev->reads, 0);
}

}  // namespace
}  // namespace korvex
