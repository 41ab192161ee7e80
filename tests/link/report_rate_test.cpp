// A simulated shifter at 1,000 reports a second on the real transfer threads
// and a real clock, taken every 40 ms as the tick takes them: every report
// the shifter sends reaches the consumer, none is lost on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "link/shifter_contract.h"
#include "link/shifter_link.h"
#include "platform/steady_clock.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::testing {
namespace {

using namespace std::chrono_literals;

TEST(ReportRate, AtAThousandAStreamTakenEveryTickLosesNoReport) {
    SteadyClock clock;
    sim::SimulatedHidHost host(clock);
    sim::ShifterConfig config;
    config.reportRateHz = 1000;
    auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
    const std::string path = host.Add(shifter);

    std::uint64_t seen = 0;
    ShifterLink::InputLoss loss;
    {
        ShifterLink link(clock);
        ASSERT_EQ(link.Open(host, path, nullptr, nullptr).status, OpenStatus::Opened);
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(40ms);
            link.DrainInput([&seen](std::span<const std::uint8_t> slot) {
                seen += slot[0] == contract::kStatusReportId;
            });
        }
        // What the reader took after the last look is handed over still.
        link.Close(std::nullopt);
        link.DrainInput([&seen](std::span<const std::uint8_t> slot) {
            seen += slot[0] == contract::kStatusReportId;
        });
        loss = link.TakeInputLoss();
    }
    const sim::StatusReportCount sent = shifter->StatusReports();
    EXPECT_GE(sent.sent, 1000u) << "a thousand a second for 1.5 s";
    EXPECT_EQ(sent.lost, 0u) << "the reader left reports in the shifter past its backlog";
    EXPECT_EQ(loss.total, 0u) << "the ring overflowed";
    EXPECT_EQ(seen, sent.sent);
}

}  // namespace
}  // namespace korvex::testing
