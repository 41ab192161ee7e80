// Closing a link on the real transfer threads: the last reports reach a
// device that takes its time over each write, and nothing at all is sent
// without a farewell.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/shifter_link.h"
#include "platform/steady_clock.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A silent device whose every write takes writeMs (real time).
struct SlowState {
    explicit SlowState(int ms) : writeMs(ms) {}
    const int writeMs;
    std::mutex mutex;
    std::vector<Bytes> written;

    std::vector<Bytes> Written() {
        std::lock_guard lock(mutex);
        return written;
    }
};

class SlowDevice final : public HidDevice {
public:
    explicit SlowDevice(std::shared_ptr<SlowState> s) : m_s(std::move(s)) {}
    std::size_t InputReportLength() const override { return 12; }
    std::size_t OutputReportLength() const override { return 12; }
    HidIo Read(std::span<std::uint8_t>, int timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return {HidStatus::Timeout, 0};
    }
    HidIo Write(std::span<const std::uint8_t> report) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_s->writeMs));
        std::lock_guard lock(m_s->mutex);
        m_s->written.emplace_back(report.begin(), report.end());
        return {HidStatus::Ok, report.size()};
    }

private:
    std::shared_ptr<SlowState> m_s;
};

class SlowHost final : public HidHost {
public:
    explicit SlowHost(std::shared_ptr<SlowState> s) : m_s(std::move(s)) {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
    HidOpenResult Open(const std::string&) override {
        HidOpenResult r;
        r.device = std::make_unique<SlowDevice>(m_s);
        return r;
    }

private:
    std::shared_ptr<SlowState> m_s;
};

Bytes Padded(std::initializer_list<std::uint8_t> head) {
    Bytes b(head);
    b.resize(12, 0);
    return b;
}

struct CloseCase {
    const char* name;
    int writeMs;                // how long the device takes over each write
    bool farewell;              // the owner says goodbye to the shifter
    std::vector<Bytes> expect;  // what the device has received once Close returns
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ShifterLinkClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ShifterLinkClose, TheLastReportsLeaveBeforeTheThreadsStop) {
    const CloseCase& c = GetParam();
    auto state = std::make_shared<SlowState>(c.writeMs);
    SlowHost host(state);
    SteadyClock clock;
    ShifterLink link(clock);
    ASSERT_EQ(link.Open(host, "slow", {}, nullptr).status, OpenStatus::Opened);

    if (c.farewell) {
        link.Close(ShifterLink::Farewell{0x21, &kMainProduct});
    } else {
        link.Close(std::nullopt);
    }
    // Close has joined the writer: what it sent is all there will ever be.
    EXPECT_FALSE(link.Device());
    EXPECT_FALSE(link.Transport());
    EXPECT_EQ(state->Written(), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Link, ShifterLinkClose,
    ::testing::Values(
        CloseCase{"PromptDevice", 0, true, {Padded({1, 8, 0x2D, 1, 0x21}), Padded({1, 10, 0, 0})}},
        // The restore is still being written when the 150 ms of pauses end,
        // and the mode off waits behind it.
        CloseCase{"DeviceSlowerThanThePauses",
                  200,
                  true,
                  {Padded({1, 8, 0x2D, 1, 0x21}), Padded({1, 10, 0, 0})}},
        CloseCase{"NoFarewell", 0, false, {}}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex
