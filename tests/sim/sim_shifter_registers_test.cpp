// The register memory as the program sees it through reads, writes and
// commits, for both products.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

// Talks to the shifter's register memory in raw reports and checks what comes back. After the
// report ID, an output report starts with a class byte: 4 reads a register, 3 writes a run of them
// and 11 commits. Replies carry report ID 2 and share one stream with status reports, ID 1, so
// tests that take reports themselves must filter by the first byte. Writes stay invisible to reads
// and to the stored values until a commit, which also calls the commit callback.
struct ReadCase {
    std::string name;
    bool alternative;
    std::uint8_t reg;
    std::uint8_t qualifier;
    std::uint8_t code;   // reply byte 2
    std::uint8_t byte3;  // reply byte 3
    Bytes data;          // from byte 4; the rest of the reply must be 0
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The calibration bytes all differ from each other and from the defaults, which repeat 150, 110
// and 70. A swapped slot or a value left at its default therefore shows. The serial has four
// different bytes to expose their order.
ShifterConfig Distinct(bool alternative) {
    ShifterConfig config = alternative ? AlternativeProductConfig() : ShifterConfig{};
    config.noise = 0;
    config.serial = 0x0A0B0C0D;
    config.firmwareMajor = 3;
    config.firmwareMinor = 7;
    config.storedH8Gain = 0x11;
    config.storedSequentialGain = 0x22;
    config.analogMode = 0;
    config.storedH8 = {171, 85, 151, 111, 71, 152, 112, 72};
    config.storedSequential = {166, 74};
    return config;
}

class RegisterReadTest : public ShifterTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegisterReadTest, AnswersWithCodeQualifierAndData) {
    const ReadCase& c = GetParam();
    Make(Distinct(c.alternative));
    const Bytes reply = ReadRegister(c.reg, c.qualifier);
    ASSERT_EQ(reply.size(), 12u);
    // The whole reply is compared, so byte 1 and the bytes after the data must be 0. Data starts
    // at byte 4, which leaves room for at most 8 values in a case.
    Bytes expected(12, 0);
    expected[0] = 2;
    expected[2] = c.code;
    expected[3] = c.byte3;
    std::copy(c.data.begin(), c.data.end(), expected.begin() + 4);
    EXPECT_EQ(reply, expected);
}

// The reply code is the register plus 8, cut to a byte: 0xFF gives 0x07. Qualifiers 0x81 and 0x10
// come back in byte 3, while 0x80 comes back as 0. Numbers are sent low byte first, and firmware
// as minor, then major. A reply holds only the value's own bytes: reading 0x74 gives the gain and
// then zeros, although the H8 block begins two registers on.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RegisterReadTest,
    ::testing::Values(
        ReadCase{"ProductId", false, 0x00, 0x81, 0x08, 0x81, {0x7B, 0xC1}},
        ReadCase{"ProductIdAlt", true, 0x00, 0x81, 0x08, 0x81, {0x9D, 0xC1}},
        ReadCase{"Serial", false, 0x03, 0x80, 0x0B, 0, {0x0D, 0x0C, 0x0B, 0x0A}},
        ReadCase{"Firmware", false, 0x12, 0x10, 0x1A, 0x10, {7, 3}},
        ReadCase{"H8Gain", false, 0x74, 0x80, 0x7C, 0, {0x11}},
        ReadCase{"SeqGain", false, 0x6A, 0x80, 0x72, 0, {0x22}},
        ReadCase{"H8GainAlt", true, 0x67, 0x80, 0x6F, 0, {0x11}},
        ReadCase{"SeqGainAlt", true, 0x68, 0x80, 0x70, 0, {0x22}},
        // The other product's gain registers hold nothing.
        ReadCase{"AltGainRegisterOnMain", false, 0x67, 0x80, 0x6F, 0, {0}},
        ReadCase{"MainGainRegisterOnAlt", true, 0x74, 0x80, 0x7C, 0, {0}},
        ReadCase{"AnalogMode", false, 0x6B, 0x80, 0x73, 0, {0}},
        ReadCase{"H8Block", false, 0x76, 0x80, 0x7E, 0, {171, 85, 151, 111, 71, 152, 112, 72}},
        ReadCase{"SeqBlock", false, 0x7E, 0x80, 0x86, 0, {166, 74}},
        ReadCase{"SeqBlockAlt", true, 0x7E, 0x80, 0x86, 0, {166, 74}},
        // The reply code is a byte: the last registers wrap it, never the data.
        ReadCase{"LastRegister", false, 0xFF, 0x80, 0x07, 0, {0}}),
    [](const auto& p) { return p.param.name; });

TEST_F(ShifterTest, RepliesComeOutInTheOrderOfTheReads) {
    Make(Distinct(false));
    // All five reads are queued before any report is taken, so the order checked is that of the
    // queue.
    for (std::uint8_t reg : {0x00, 0x74, 0x6A, 0x12, 0x03}) Send(Out({4, reg, 0x80}));
    Bytes codes;
    while (auto r = shifter->TakeDueReport()) {
        if ((*r)[0] == 2) codes.push_back((*r)[2]);
    }
    EXPECT_EQ(codes, (Bytes{0x08, 0x7C, 0x72, 0x1A, 0x0B}));
}

// The groups the program sends to store a calibration.
TEST_F(ShifterTest, WritesAreKeptOnlyOnceCommitted) {
    Make();
    std::vector<std::pair<std::uint32_t, StoredValues>> commits;
    shifter->SetOnCommit(
        [&commits](std::uint32_t t, const StoredValues& v) { commits.emplace_back(t, v); });

    // A write gives the first register, a count and then the values. The 8 values from 0x76 end at
    // 0x7D, so the sequential pair at 0x7E follows without overlap.
    Send(Out({3, 0x74, 1, 0x43}));
    Send(Out({3, 0x71, 1, 0x3F}));
    Send(Out({3, 0x76, 8, 180, 60, 160, 120, 80, 161, 121, 81}));
    Send(Out({3, 0x7E, 2, 150, 90}));
    // Before the commit every read still gives the old values.
    EXPECT_EQ(ReadRegister(0x76)[4], 170);
    EXPECT_EQ(ReadRegister(0x74)[4], 9);
    EXPECT_EQ(shifter->Stored().h8[0], 170);
    EXPECT_TRUE(commits.empty());

    // Separates the commit from the writes: the callback must report 1005, the time of the commit,
    // not 1000.
    clock.Advance(5);
    Send(Out({11, 0, 0}));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].first, 1005u);
    const StoredValues& v = commits[0].second;
    EXPECT_EQ(v.h8, (std::array<std::uint8_t, 8>{180, 60, 160, 120, 80, 161, 121, 81}));
    EXPECT_EQ(v.sequential, (std::array<std::uint8_t, 2>{150, 90}));
    EXPECT_EQ(v.h8Gain, 0x43);
    // No write touched this gain, so the commit carries its old value over.
    EXPECT_EQ(v.sequentialGain, 9);

    // Reads switch to the new values only now, including 0x71, which is checked here through its
    // register alone.
    const Bytes block = ReadRegister(0x76);
    EXPECT_EQ(Bytes(block.begin() + 4, block.end()), (Bytes{180, 60, 160, 120, 80, 161, 121, 81}));
    EXPECT_EQ(ReadRegister(0x71)[4], 0x3F);
    EXPECT_EQ(ReadRegister(0x7E)[5], 90);
}

TEST_F(ShifterTest, ACommitWithNothingWrittenKeepsTheStoredValues) {
    Make();
    int commits = 0;
    shifter->SetOnCommit([&commits](std::uint32_t, const StoredValues&) { ++commits; });
    Send(Out({11, 0, 0}));
    // An empty commit still calls the callback once; only the values stay the same.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(shifter->Stored().h8, QuietConfig().storedH8);
}

TEST_F(ShifterTest, TheLaterOfTwoWritesToARegisterWins) {
    Make();
    Send(Out({3, 0x7E, 2, 150, 90}));
    Send(Out({3, 0x7E, 2, 151, 91}));
    // Both writes are pending at this point, and the commit must leave the second one, 151 and 91,
    // in place.
    Send(Out({11}));
    EXPECT_EQ(shifter->Stored().sequential, (std::array<std::uint8_t, 2>{151, 91}));
}

// Malformed or forbidden writes must leave the memory exactly as it was.
struct BadWrite {
    std::string name;
    Bytes report;
};
void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.name; }

class BadWriteTest : public ShifterTest, public ::testing::WithParamInterface<BadWrite> {};

// The commit after the bad report matters: a write wrongly accepted would stay hidden until then.
// The registers compared cover the block, both identity values and the end of the memory.
TEST_P(BadWriteTest, ChangesNothing) {
    Make();
    const Bytes before = ReadRegister(0x76);
    const Bytes idBefore = ReadRegister(0x00);
    const Bytes serialBefore = ReadRegister(0x03);
    const Bytes lastBefore = ReadRegister(0xFA);
    Send(GetParam().report);
    Send(Out({11}));
    EXPECT_EQ(ReadRegister(0x76), before);
    EXPECT_EQ(ReadRegister(0x00), idBefore);
    EXPECT_EQ(ReadRegister(0x03), serialBefore);
    EXPECT_EQ(ReadRegister(0xFA), lastBefore);
}

// A bad write is refused whole, not trimmed. Eight values from 0xFA would need registers up to
// 0x101, so even the six that fit are dropped. Eight from 0x01 reach 0x08 and cross the serial at
// 0x03 to 0x06.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadWriteTest,
    ::testing::Values(BadWrite{"CountZero", Out({3, 0x76, 0, 1, 2, 3})},
                      BadWrite{"CountOverEight", Out({3, 0x76, 9, 1, 2, 3, 4, 5, 6, 7})},
                      // Eight values announced but the report ends after five of them.
                      BadWrite{"ValuesPastTheReport", Bytes{1, 3, 0x76, 8, 1, 2, 3, 4, 5}},
                      // Would run past the last register instead of wrapping to register 0.
                      BadWrite{"PastLastRegister", Out({3, 0xFA, 8, 1, 2, 3, 4, 5, 6, 7, 8})},
                      BadWrite{"ProductId", Out({3, 0x00, 2, 0x9D, 0xC1})},
                      BadWrite{"IntoSerial", Out({3, 0x01, 8, 1, 2, 3, 4, 5, 6, 7, 8})},
                      BadWrite{"WrongReportId", Bytes{2, 3, 0x76, 1, 99, 0, 0, 0, 0, 0, 0, 0}},
                      BadWrite{"OnlyTheClass", Bytes{1, 3}}),
    [](const auto& p) { return p.param.name; });

TEST_F(ShifterTest, RecordsEveryOutputReportWithItsTime) {
    Make();
    std::vector<ReceivedReport> seen;
    shifter->SetOnReceived([&seen](const ReceivedReport& r) { seen.push_back(r); });
    Send(Out({10, 1}));
    clock.Advance(40);
    // Two bytes are sent and two are recorded: the log keeps the report as received, without
    // padding.
    Send(Bytes{1, 99});  // unknown class: still recorded
    const auto received = shifter->Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].time, 1000u);
    EXPECT_EQ(received[0].bytes, Out({10, 1}));
    EXPECT_EQ(received[1].time, 1040u);
    EXPECT_EQ(received[1].bytes, (Bytes{1, 99}));
    // The callback and the stored list must agree, entry for entry.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].bytes, received[1].bytes);
}

TEST_F(ShifterTest, DroppedRepliesNeverArrive) {
    Make();
    shifter->SetDropReplies(true);
    Send(Out({4, 0x00, 0x81}));
    // Waits long enough that a reply which was merely late would turn up in the loop below.
    clock.Advance(100);
    while (auto r = shifter->TakeDueReport()) EXPECT_NE((*r)[0], 2);
    // Switching the flag off is enough for later reads to be answered again.
    shifter->SetDropReplies(false);
    EXPECT_EQ(ReadRegister(0x00)[2], 0x08);
}

TEST_F(ShifterTest, DelayedRepliesArriveAfterTheDelay) {
    Make();
    // Clears what was due at the link's opening before the delay is set.
    while (shifter->TakeDueReport()) {
    }
    shifter->SetReplyDelay(30);
    Send(Out({4, 0x12, 0x10}));
    // Skips status reports, which keep falling due during the wait. The return type is spelled out
    // because the two returns have different types.
    auto nextReply = [this]() -> std::optional<Bytes> {
        while (auto r = shifter->TakeDueReport()) {
            if ((*r)[0] == 2) return r;
        }
        return std::nullopt;
    };
    // Pins the boundary: nothing at 29 ms, and the reply at exactly 30 ms.
    clock.Advance(29);
    EXPECT_FALSE(nextReply());
    clock.Advance(1);
    auto reply = nextReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[2], 0x1A);
}

TEST_F(ShifterTest, UnlinkingLosesRepliesNotYetTaken) {
    Make();
    Send(Out({4, 0x03, 0x80}));
    shifter->SetLinked(false);
    // Nothing at all may come out here, neither the waiting reply nor a status report.
    EXPECT_FALSE(shifter->TakeDueReport());
}

}  // namespace
}  // namespace korvex::sim::testing
