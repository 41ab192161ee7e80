// The input report stream: when status reports fall due, what they carry,
// the jitter, and the report lengths.
#include <gtest/gtest.h>

#include <set>

#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

TEST_F(ShifterTest, StatusReportsFlowOnlyWhileLinkedAtTheInterval) {
    ShifterConfig config = QuietConfig();
    config.reportIntervalMs = 10;
    shifter = std::make_unique<SimulatedShifter>(config, clock);
    clock.Advance(100);
    EXPECT_FALSE(shifter->TakeDueReport());  // nobody listening yet

    shifter->SetLinked(true);
    std::vector<std::uint32_t> times;
    for (int ms = 0; ms < 35; ++ms) {
        while (auto r = shifter->TakeDueReport()) {
            EXPECT_EQ((*r)[0], 1);
            times.push_back(clock.TimeGetTime());
        }
        clock.Advance(1);
    }
    EXPECT_EQ(times, (std::vector<std::uint32_t>{1100, 1110, 1120, 1130}));
    EXPECT_EQ(shifter->NextEventTime(), 1140u);

    shifter->SetLinked(false);
    clock.Advance(100);
    EXPECT_FALSE(shifter->TakeDueReport());
}

TEST_F(ShifterTest, RepliesGoBeforeADueStatusReport) {
    Make();
    Send(Out({4, 0x12, 0x10}));
    Send(Out({4, 0x03, 0x80}));
    EXPECT_EQ(shifter->NextEventTime(), 1000u);
    auto a = shifter->TakeDueReport(), b = shifter->TakeDueReport(), c = shifter->TakeDueReport();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ((*a)[0], 2);
    EXPECT_EQ((*b)[0], 2);
    EXPECT_EQ((*c)[0], 1);
}

// Each report shows the lever where it was at the report's own time, even
// when a reader takes several at once.
TEST_F(ShifterTest, LateReportsCarryThePositionOfTheirTime) {
    Make();
    while (shifter->TakeDueReport()) {
    }
    shifter->MoveLeverTo({208, 115}, 80);  // one unit per ms
    clock.Advance(24);
    std::vector<int> xs;
    while (auto r = shifter->TakeDueReport()) xs.push_back((*r)[3]);
    EXPECT_EQ(xs, (std::vector<int>{136, 144, 152}));
}

TEST_F(ShifterTest, AReaderFarBehindGetsOnlyTheNewestReports) {
    Make();
    clock.Advance(8 * 1000);
    int count = 0;
    std::uint32_t last = 0;
    while (auto r = shifter->TakeDueReport()) ++count;
    last = shifter->NextEventTime();
    EXPECT_EQ(count, 64);
    EXPECT_EQ(last, 1000u + 8 * 1001);
    // Due at 1000, 1008, ..., 9000: 1,001 reports, the newest 64 taken.
    EXPECT_EQ(shifter->StatusReports().sent, 64u);
    EXPECT_EQ(shifter->StatusReports().lost, 1001u - 64u);
}

// A rate that does not divide a second still gives exactly that many
// reports a second, each at its own ms rounded down, never drifting.
struct RateCase {
    std::uint32_t hz;
    std::vector<std::uint32_t> firstTimes;  // after the link opened
};

class ShifterRate : public ShifterTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(ShifterRate, ReportsFallDueAtTheirShareOfASecond) {
    const RateCase& c = GetParam();
    ShifterConfig config = QuietConfig();
    config.reportRateHz = c.hz;
    Make(config);
    std::vector<std::uint32_t> times;
    for (std::uint32_t ms = 0; ms < 3000; ++ms) {
        while (shifter->TakeDueReport()) times.push_back(clock.TimeGetTime() - 1000);
        clock.Advance(1);
    }
    EXPECT_EQ(times.size(), 3u * c.hz);
    ASSERT_GE(times.size(), c.firstTimes.size());
    EXPECT_EQ(std::vector<std::uint32_t>(times.begin(), times.begin() + c.firstTimes.size()),
              c.firstTimes);
    EXPECT_EQ(shifter->StatusReports().lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, ShifterRate,
                         ::testing::Values(RateCase{1, {0, 1000, 2000}},
                                           RateCase{125, {0, 8, 16, 24}},
                                           RateCase{300, {0, 3, 6, 10, 13, 16, 20}},
                                           RateCase{1000, {0, 1, 2, 3, 4, 5}},
                                           RateCase{999, {0, 1, 2, 3}}),
                         [](const auto& rate) { return "Hz" + std::to_string(rate.param.hz); });

TEST_F(ShifterTest, JitterIsBoundedAndComesFromTheSeed) {
    auto run = [this](std::uint32_t seed, int noise) {
        ShifterConfig config;
        config.seed = seed;
        config.noise = noise;
        Make(config);
        std::vector<Bytes> reports;
        for (int i = 0; i < 400; ++i) {
            clock.Set(shifter->NextEventTime());
            reports.push_back(shifter->TakeDueReport().value_or(Bytes{}));
        }
        return reports;
    };
    const auto first = run(5, 3);
    std::set<int> dx, dy;
    for (const auto& r : first) {
        dx.insert(r[3] - 128);
        dy.insert(r[4] - 115);
        EXPECT_EQ(r[5], 128);  // the raw points have no jitter
        EXPECT_EQ(r[6], 115);
    }
    EXPECT_EQ(dx, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(dy, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(run(5, 3), first);
    EXPECT_NE(run(6, 3), first);

    // Pinned: the generator's raw output, the same on any machine.
    const auto pinned = run(1, 1);
    const int expected[][2] = {{128, 116}, {127, 116}, {128, 115}, {129, 116}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pinned[i][3], expected[i][0]) << i;
        EXPECT_EQ(pinned[i][4], expected[i][1]) << i;
    }
}

TEST_F(ShifterTest, JitterNeverWrapsAtTheEnds) {
    ShifterConfig config;
    config.noise = 3;
    Make(config);
    Send(Out({8, 0x2D, 1, 0x43}));
    shifter->MoveLeverTo({255, 0}, 0);
    for (int i = 0; i < 100; ++i) {
        const Bytes r = NextStatus();
        ASSERT_EQ(r[3], 255);
        ASSERT_EQ(r[4], 0);
    }
}

TEST_F(ShifterTest, ReportLengthsPadAndTruncate) {
    Make();
    shifter->SetReportLengths(16, 9);
    EXPECT_EQ(shifter->InputReportLength(), 16u);
    Send(Out({4, 0x76, 0x80}));
    const auto reply = shifter->TakeDueReport();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 16u);
    EXPECT_EQ((*reply)[11], 70);  // the last byte of the block
    for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ((*reply)[i], 0);

    shifter->SetReportLengths(8, 8);
    const auto status = shifter->TakeDueReport();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size(), 8u);  // the gain byte and further points are cut off
    EXPECT_EQ((*status)[3], 128);
}

// The reader's form, into its own buffer, gives the bytes the copying form
// gives, cut or padded to the buffer: replies and status reports (with their
// jitter drawn alike), at report lengths above and below the buffer's.
TEST_F(ShifterTest, TakingIntoABufferGivesTheSameBytes) {
    ShifterConfig config;
    config.noise = 2;
    SimulatedShifter copying(config, clock), into(config, clock);
    copying.SetLinked(true);
    into.SetLinked(true);
    const struct {
        std::size_t input, buffer;
    } cases[] = {{12, 12}, {16, 64}, {16, 5}, {8, 12}, {12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.input << ", buffer " << c.buffer);
        for (SimulatedShifter* s : {&copying, &into}) {
            s->SetReportLengths(c.input, 9);
            s->ReceiveOutputReport(Out({4, 0x76, 0x80}));
        }
        for (int i = 0; i < 6; ++i) {
            auto expected = copying.TakeDueReport();
            Bytes buffer(c.buffer, 0xEE);
            const auto n = into.TakeDueReport(buffer);
            ASSERT_EQ(n.has_value(), expected.has_value()) << "report " << i;
            if (!expected) {
                clock.Set(copying.NextEventTime());
                continue;
            }
            expected->resize(c.buffer, 0);
            EXPECT_EQ(*n, c.buffer);
            EXPECT_EQ(buffer, *expected) << "report " << i;
        }
    }
}

}  // namespace
}  // namespace korvex::sim::testing
