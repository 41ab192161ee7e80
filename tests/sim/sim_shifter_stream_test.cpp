// The input report stream: when status reports fall due, what they carry,
// the jitter, and the report lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "link/shifter_contract.h"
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

namespace korvex::sim::testing {
namespace {

// A still lever's reports share what the firmware derives from the lever's
// place, the gain, the mode and the stored values: each report must follow
// a change of any of them at once. The joystick (worked out afresh on every
// call) says what the next report shows, without jitter.
TEST_F(ShifterTest, StatusReportsFollowEveryChangeOfAStillLever) {
    const struct {
        const char* change;
        std::function<void(SimulatedShifter&)> make;
    } changes[] = {
        {"nothing", [](SimulatedShifter&) {}},
        {"to gate 3", [](SimulatedShifter& s) { s.MoveLeverToGate("3", 0); }},
        {"gain 50 %",
         [](SimulatedShifter& s) {
             s.ReceiveOutputReport(Out({8, 0x2D, 1, 0x13}));
         }},
        {"gain back",
         [](SimulatedShifter& s) {
             s.ReceiveOutputReport(Out({8, 0x2D, 1, 0x09}));
         }},
        {"1-3 above the lever, written",
         [](SimulatedShifter& s) {
             s.ReceiveOutputReport(Out({3, 0x76, 8, 170, 86, 130, 110, 70, 150, 110, 70}));
         }},
        {"committed", [](SimulatedShifter& s) { s.ReceiveOutputReport(Out({11})); }},
        {"to a fraction",
         [](SimulatedShifter& s) {
             s.MoveLeverTo({200.6, 139.4}, 0);
         }},
        {"sequential", [](SimulatedShifter& s) { s.SetSequentialMode(true); }},
        {"to +", [](SimulatedShifter& s) { s.MoveLeverToGate("+", 0); }},
        {"H8", [](SimulatedShifter& s) { s.SetSequentialMode(false); }},
    };
    Make();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make(*shifter);
        for (int i = 0; i < 2; ++i) {  // the change's first report and one after it
            const Bytes s = NextStatus();
            const SimulatedShifter::Joystick j = shifter->JoystickNow();
            EXPECT_EQ(s[3], j.x);
            EXPECT_EQ(s[4], j.y);
            EXPECT_EQ(Buttons(s) & contract::kGateBits, j.gates);
            EXPECT_EQ((Buttons(s) & contract::kSequentialModeBit) != 0, shifter->SequentialMode());
            EXPECT_EQ(s[5], std::lround(shifter->LeverPosition().x));
            EXPECT_EQ(s[6], std::lround(shifter->LeverPosition().y));
            EXPECT_EQ(s[11], shifter->CurrentGain());
        }
    }
}

// The rest of a reader's batch goes by the time of the batch's first take:
// a status report that falls due later waits for the next take that reads
// the clock, a reply never does, and the reports are those a reader taking
// each on the clock gets.
TEST_F(ShifterTest, QueuedTakesGoByTheTimeOfTheLastLook) {
    ShifterConfig config;
    config.noise = 2;
    config.reportRateHz = 1000;
    SimulatedShifter batched(config, clock), single(config, clock);
    for (SimulatedShifter* s : {&batched, &single}) {
        s->SetLinked(true);
        s->MoveLeverTo({30, 220}, 50);
    }
    Bytes buffer(12);
    std::vector<Bytes> fromBatches, fromSingles;
    const auto takeAll = [&buffer](SimulatedShifter& s, std::vector<Bytes>& into) {
        while (s.TakeDueReport(buffer)) into.push_back(buffer);
    };
    for (int tick = 0; tick < 10; ++tick) {
        SCOPED_TRACE(::testing::Message() << "tick " << tick);
        clock.Advance(8);
        ASSERT_TRUE(batched.TakeDueReport(buffer));
        fromBatches.push_back(buffer);
        clock.Advance(1);  // one more falls due after the batch's look
        int queued = 0;
        while (batched.TakeQueuedReport(buffer)) {
            fromBatches.push_back(buffer);
            ++queued;
        }
        EXPECT_EQ(queued, 8);
        takeAll(single, fromSingles);
    }
    takeAll(batched, fromBatches);
    EXPECT_EQ(fromBatches, fromSingles);

    clock.Advance(1);
    batched.ReceiveOutputReport(Out({4, 0x76, 0x80}));
    ASSERT_TRUE(batched.TakeQueuedReport(buffer));
    EXPECT_EQ(buffer[0], contract::kRegisterReplyId);
}

}  // namespace
}  // namespace korvex::sim::testing
