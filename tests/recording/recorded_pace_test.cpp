// A recorded link keeps each input report's arrival time: the reader, which
// otherwise takes reports in batches before each drain, reads them one by one
// as they come, so the recording shows the shifter's own report interval
// rather than a tick's worth of reports within microseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "link/transfer_threads.h"
#include "recording/recording.h"
#include "recording/recording_host.h"
#include "tests/link/fake_hid.h"
#include "tests/link/transfer_rings.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/support/temp_folder.h"

namespace korvex::recording {
namespace {

using namespace std::chrono_literals;
using korvex::testing::Bytes;

struct PaceCase {
    const char* name;
    std::chrono::milliseconds drainPeriod;  // 0: a terminal action's transport
    std::chrono::milliseconds interval;     // between the device's reports
    int reports;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

// The simulated shifter's descriptor, so the file is a whole recording.
DeviceIdentity SimulatedIdentity(const HidDeviceInfo& info, std::size_t in, std::size_t out) {
    DeviceIdentity id = DefaultIdentity({"sim:x", info.vendorId, info.productId}, in, out);
    id.path = info.path;
    return id;
}

class RecordedPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RecordedPace, EachInputReportIsReadAndTimedAsItComes) {
    const PaceCase& c = GetParam();
    korvex::testing::TempFolder folder;
    const auto path = folder / "link.rec";
    std::string error;
    auto sink = RecordingSink::Create(
        path.string(), kDefaultLimitBytes, &SteadyMicros, [](const std::string&) {}, error);
    ASSERT_TRUE(sink) << error;
    korvex::testing::FakeHidHost inner;
    auto dev = inner.Attach("/dev/hidraw4");
    RecordingHost host(inner, sink, &SimulatedIdentity);
    host.Enumerate(0, 0);
    HidOpenResult opened = host.Open("/dev/hidraw4");
    ASSERT_TRUE(opened.device);

    korvex::testing::TransferRings rings;
    InputRing& input = rings.input;
    ThreadedTransport transport(c.drainPeriod);
    transport.Start(rings.For(opened.device.get()));
    std::thread feeder([&] {
        for (int n = 0; n < c.reports; ++n) {
            Bytes report(12, 0);
            report[0] = 1;
            report[1] = static_cast<std::uint8_t>(n);
            dev->PushReport(std::move(report));
            std::this_thread::sleep_for(c.interval);
        }
    });
    // The consumer empties the ring as the owner of that transport does:
    // every drain period, noting each drain, or at once.
    int taken = 0;
    auto lastDrain = std::chrono::steady_clock::now();
    const bool all = korvex::testing::WaitUntil([&] {
        if (c.drainPeriod.count() > 0) {
            if (std::chrono::steady_clock::now() - lastDrain < c.drainPeriod) return false;
            lastDrain = std::chrono::steady_clock::now();
        }
        for (; !input.Empty(); ++taken) input.AdvanceRead();
        if (c.drainPeriod.count() > 0) input.NoteDrained();
        return taken >= c.reports;
    });
    feeder.join();
    transport.Join();
    opened.device.reset();
    EXPECT_TRUE(all) << taken << " of " << c.reports;

    // A reader that batches finds most reports already queued.
    EXPECT_GE(dev->WaitedReads(), c.reports * 2 / 3);

    Recording rec;
    RecordingError fault;
    ASSERT_TRUE(ParseRecording(korvex::testing::SlurpText(path.string()), rec, fault))
        << fault.line << ": " << fault.message;
    ASSERT_EQ(rec.links.size(), 1u);
    std::vector<std::uint64_t> gaps;
    std::uint64_t last = 0;
    for (const RecordedReport& r : rec.links[0].reports) {
        if (r.output) continue;
        if (r.bytes[1] > 0) gaps.push_back(r.micros - last);
        last = r.micros;
    }
    ASSERT_EQ(gaps.size(), static_cast<std::size_t>(c.reports - 1));
    // Batched, four of every five gaps would be a few microseconds.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const auto halfInterval =
        static_cast<std::uint64_t>(std::chrono::microseconds(c.interval).count() / 2);
    EXPECT_GE(gaps[gaps.size() / 2], halfInterval);
}

INSTANTIATE_TEST_SUITE_P(Links, RecordedPace,
                         ::testing::Values(PaceCase{"WindowTick", 40ms, 8ms, 40},
                                           PaceCase{"TerminalFastReports", 0ms, 2ms, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace korvex::recording
