// A stored gain is sent only once this link has read it: the dual intensity
// set of the alternative product waits for both stored gains, and the live
// gain restore of Skip and of closing waits for (or asks for) the stored gain
// of the shifter's mode. The live gain is the program's own calibration
// intensity while it calibrates, so it never stands in for a stored gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "link/commands.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

constexpr std::uint16_t kAlternative = 0xC19D;
constexpr std::uint8_t kH8GainReply = 0x7C, kSeqGainReply = 0x72;  // main product
constexpr std::uint8_t kH8GainReplyAlt = 0x6F, kSeqGainReplyAlt = 0x70;

class StoredGain : public ShellFixture {
protected:
    Report Sent(Command row, std::initializer_list<int> values = {}) {
        auto b = BuildCommand(row, D().Product(), values).Bytes();
        return Report(b.begin(), b.end());
    }
    bool HasLine(const std::string& prefix) {
        for (const auto& l : diag.Lines()) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(StoredGain, DualSetWaitsForBothStoredGainsThenSendsThem) {
    auto& d = D();
    ProductReply(kAlternative);
    d.Steps().SetWord(STEP_H8_CALIBRATION << 16);
    d.Intensity().SetGain(0x40);  // the live gain: never a stand-in for the sequential one
    d.SetIntensity(200);
    EXPECT_TRUE(TakeOutput().empty()) << "nothing sent before the stored gains are read";
    EXPECT_EQ(d.Intensity().Intensity(), 200);
    EXPECT_TRUE(HasLine("dual intensity set waits for the stored gains: H8 and sequential"));

    Reply(Reply(kH8GainReplyAlt, 0, {0x44}));
    EXPECT_TRUE(TakeOutput().empty()) << "one reply is not enough";
    Reply(Reply(kSeqGainReplyAlt, 0, {0x28}));
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::DualIntensitySet, {0x28, 200})}));
    EXPECT_TRUE(timers.Running(kTimerCaptureRestart));
    EXPECT_FALSE(timers.Running(kTimerGainQuery));
}

TEST_F(StoredGain, ALostReplyIsAskedForAgain) {
    auto& d = D();
    ProductReply(kAlternative);
    d.Steps().SetWord(STEP_SEQ_CALIBRATION << 8);
    d.QueryGainRegisters();
    d.SetIntensity(180);
    TakeOutput();
    Reply(Reply(kSeqGainReplyAlt, 0, {0x30}));  // the H8 reply is lost
    RunFor(500);
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::H8GainRead)}));
    EXPECT_TRUE(HasLine("stored gain asked again: no reply to the H8 read"));
    Reply(Reply(kH8GainReplyAlt, 0, {0x2A}));
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::DualIntensitySet, {180, 0x2A})}));
    RunFor(1000);
    for (const auto& r : TakeOutput()) EXPECT_NE(r, Sent(Command::H8GainRead));
}

TEST_F(StoredGain, MainProductSetsItsIntensityAtOnce) {
    D().SetIntensity(44);
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::IntensitySet, {0x43})}));
}

// Skip (LoadStoredCalibration) and close restore the stored gain of the
// shifter's mode. Stale register values stand in the members.
struct RestoreCase {
    const char* name;
    bool sequential;
    bool h8Read, seqRead;
};

class Restore : public StoredGain, public ::testing::WithParamInterface<RestoreCase> {
protected:
    void SetUp() override {
        StoredGain::SetUp();
        const auto& c = GetParam();
        auto& d = D();
        d.Lever().SetButtons(c.sequential ? 0x400 : 0);
        // The shifter's replies to the stored-gain reads that came.
        if (c.h8Read) Reply(Reply(kH8GainReply, 0, {0x2B}));
        if (c.seqRead) Reply(Reply(kSeqGainReply, 0, {0x0A}));
        d.Intensity().SetGain(0x43);  // the program's own calibration intensity
    }
    bool OwnKnown() const { return GetParam().sequential ? GetParam().seqRead : GetParam().h8Read; }
    std::uint8_t Own() const { return GetParam().sequential ? 0x0A : 0x2B; }
    Report OwnRead() {
        return Sent(GetParam().sequential ? Command::SeqGainRead : Command::H8GainRead);
    }
    Report OwnReply(std::uint8_t value) {
        return Reply(GetParam().sequential ? kSeqGainReply : kH8GainReply, 0, {value});
    }
    std::vector<Report> sentDuringClose;
};

TEST_P(Restore, SkipRestoresTheModesOwnStoredGainOrAsksForItFirst) {
    auto& d = D();
    clock.SetSleepHook([this](std::uint32_t ms) { Advance(ms); });
    d.LoadStoredCalibration();
    const auto out = TakeOutput();
    ASSERT_FALSE(out.empty());
    if (OwnKnown()) {
        EXPECT_EQ(out[0], Sent(Command::LiveGainRestore, {Own()}));
        return;
    }
    EXPECT_EQ(out[0], OwnRead());
    for (const auto& r : out) EXPECT_NE(r[1], 8) << "no restore of a gain never read";
    EXPECT_TRUE(HasLine("live gain restore waits for the stored "));
    Reply(OwnReply(0x19));
    EXPECT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::LiveGainRestore, {0x19})}));
}

TEST_P(Restore, CloseRestoresTheModesOwnStoredGainOrAsksForItFirst) {
    auto& d = D();
    const bool anyRead = d.Gains().Valid();
    // The reply to a read comes in while the close pauses.
    bool answered = false;
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        for (const auto& r : TakeOutput()) {
            if (r == OwnRead() && !answered) {
                answered = true;
                Feed(OwnReply(0x19));
            }
            sentDuringClose.push_back(r);
        }
    });
    d.CloseLink();
    for (const auto& r : TakeOutput()) sentDuringClose.push_back(r);
    if (!anyRead) {
        // Nothing of the shifter's gain was read: nothing to give back.
        for (const auto& r : sentDuringClose) EXPECT_NE(r[1], 8);
        return;
    }
    const Report restore = Sent(Command::LiveGainRestore, {OwnKnown() ? Own() : 0x19});
    ASSERT_FALSE(sentDuringClose.empty());
    EXPECT_EQ(answered, !OwnKnown());
    EXPECT_NE(std::find(sentDuringClose.begin(), sentDuringClose.end(), restore),
              sentDuringClose.end());
    for (const auto& r : sentDuringClose) {
        EXPECT_NE(r, Sent(Command::LiveGainRestore, {0x43})) << "never the calibration intensity";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Restore,
                         ::testing::Values(RestoreCase{"H8Read", false, true, false},
                                           RestoreCase{"H8UnreadSeqRead", false, false, true},
                                           RestoreCase{"SeqRead", true, false, true},
                                           RestoreCase{"SeqUnreadH8Read", true, true, false},
                                           RestoreCase{"NothingRead", false, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A close during the link start: the program's intensity went out, no stored
// gain has come yet. The close asks for it and waits a little; if it comes,
// the shifter gets it back, else the way out says what the shifter may keep.
class CloseDuringTheLinkStart : public StoredGain, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseDuringTheLinkStart, AsksForTheStoredGainAfterTheOwnIntensity) {
    const bool answered = GetParam();
    auto& d = D();
    d.SetIntensity(44);
    ASSERT_EQ(TakeOutput(), (std::vector<Report>{Sent(Command::IntensitySet, {0x43})}));
    std::vector<Report> sent;
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        for (const auto& r : TakeOutput()) {
            if (r == Sent(Command::H8GainRead) && answered) Feed(Reply(kH8GainReply, 0, {0x19}));
            sent.push_back(r);
        }
    });
    const std::uint32_t t0 = clock.TimeGetTime();
    d.CloseLink();
    for (const auto& r : TakeOutput()) sent.push_back(r);
    EXPECT_NE(std::find(sent.begin(), sent.end(), Sent(Command::H8GainRead)), sent.end());
    const bool restored =
        std::find(sent.begin(), sent.end(), Sent(Command::LiveGainRestore, {0x19})) != sent.end();
    EXPECT_EQ(restored, answered);
    EXPECT_LE(clock.TimeGetTime() - t0, 400u) << "the wait is short";
    EXPECT_EQ(d.FarewellNote().empty(), answered) << d.FarewellNote();
    if (!answered) {
        EXPECT_NE(d.FarewellNote().find("may keep the program's intensity"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, CloseDuringTheLinkStart, ::testing::Values(true, false),
                         [](const auto& p) {
                             return std::string(p.param ? "Answered" : "Silent");
                         });

TEST_F(StoredGain, CloseWithoutAReplyWaitsAShortTimeSendsNoRestoreAndSaysWhy) {
    auto& d = D();
    Reply(Reply(kSeqGainReply, 0, {0}));  // only the other mode's gain came
    d.Intensity().SetGain(0x43);
    std::uint32_t slept = 0;
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        slept += ms;
        // A close still waiting after ten seconds gets its reply, so that a
        // wait without end fails here rather than hangs.
        if (slept > 10'000) Feed(Reply(kH8GainReply, 0, {0x19}));
    });
    d.CloseLink();
    EXPECT_LE(slept, 1000u) << "the close waits a short time for the reply";
    for (const auto& r : TakeOutput()) EXPECT_NE(r[1], 8) << "no live gain restore";
    EXPECT_TRUE(HasLine("live gain not restored: the stored H8 gain was never read"));
}

}  // namespace
}  // namespace korvex::testing
