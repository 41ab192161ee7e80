// The output queue: report layout in the slot, and what happens when the ring
// is full, has no slots, or the link's reports are too short.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "support/dialog_fixture.h"

namespace korvex::testing {
namespace {

class OutputQueue : public DialogFixture {};

TEST_F(OutputQueue, FillsTheWholeSlotOverWhatItHeldBefore) {
    OpenFakeLink(12, 16);
    auto& ring = Dialog().Link().Output();
    // A slot that still holds an older, longer report.
    auto stale = ring.ProducerSlot();
    // Written straight into the slot without moving the write index, so the next report lands on
    // these bytes. Any byte it failed to overwrite would come out as 0xEE.
    std::fill(stale.begin(), stale.end(), 0xEE);

    dlg->QueueOutputReport(3, {0x6B, 1, 0});

    auto out = TakeOutput();
    ASSERT_EQ(out.size(), 1u);
    // The link's reports are 16 bytes long here, so the zeros must run to the end of the slot and
    // not stop at byte 11.
    EXPECT_EQ(out[0], (Report{1, 3, 0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(OutputQueue, ReportsLeaveInQueueOrderAcrossTheWrap) {
    OpenFakeLink();
    const std::size_t start = std::as_const(*dlg).Link().Output().WriteIndex();
    // Moves both indices close to the end so the queue wraps past slot 63.
    for (int i = 0; i < 60; ++i) {
        dlg->QueueOutputReport(11, {});
        TakeOutput();
    }
    for (int i = 0; i < 10; ++i) dlg->QueueOutputReport(3, {static_cast<std::uint8_t>(i)});
    auto out = TakeOutput();
    ASSERT_EQ(out.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)][2], i);
    EXPECT_EQ(std::as_const(*dlg).Link().Output().WriteIndex(), (start + 60 + 10) % 64);
}

struct FullRingCase {
    const char* name;
    std::optional<int> writerFreesAfterMs;  // the writer sends one report after this many ms
    bool queued;
    std::uint64_t waitedMs;
};

class FullRing : public DialogFixture, public ::testing::WithParamInterface<FullRingCase> {};

TEST_P(FullRing, WaitsForTheWriterThenDropsOnlyTheNewReport) {
    const auto& c = GetParam();
    OpenFakeLink();
    for (int i = 0; i < 63; ++i) dlg->QueueOutputReport(3, {static_cast<std::uint8_t>(i)});
    ASSERT_TRUE(std::as_const(*dlg).Link().Output().Full());

    hands.stalled = true;
    int sleeps = 0;
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        sleeps += static_cast<int>(ms);
        if (c.writerFreesAfterMs && sleeps == *c.writerFreesAfterMs) hands.SendOne();
    });
    diag.Clear();
    dlg->QueueOutputReport(4, {0xAA});

    EXPECT_EQ(clock.TotalSlept(), c.waitedMs);
    EXPECT_EQ(diag.Contains("output ring full: report dropped (class 4)\n"), !c.queued);
    const std::vector<Report> sent = TakeOutput();
    // Nothing unsent was overwritten: the 63 reports come out whole and in order.
    ASSERT_EQ(sent.size(), c.queued ? 64u : 63u);
    for (std::size_t i = 0; i < 63; ++i) {
        EXPECT_EQ(sent[i], (Report{1, 3, static_cast<std::uint8_t>(i), 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    if (c.queued) {
        EXPECT_EQ(sent[63], (Report{1, 4, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullRing,
                         ::testing::Values(FullRingCase{"WriterStalled", std::nullopt, false, 20},
                                           FullRingCase{"WriterFreesASlotAfter5ms", 5, true, 5},
                                           FullRingCase{"WriterFreesASlotOnTheLastWait", 20, true,
                                                        20}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(OutputQueue, WithoutSlotsNothingIsWrittenAndTheDropIsReported) {
    Dialog();  // no link: the ring has no slots
    dlg->QueueOutputReport(10, {1, 0});
    dlg->QueueCommand(Command::ModeSwitchOff);
    EXPECT_FALSE(dlg->Link().Output().Allocated());
    EXPECT_EQ(dlg->Link().Output().WriteIndex(), 0);
    EXPECT_TRUE(diag.Contains("no link: output report dropped (class 10)\n"));
    // A ring without slots is not treated as a full one: the report is dropped at once, without
    // the 20 ms wait.
    EXPECT_EQ(clock.TotalSlept(), 0u);
}

// Every catalogue row fits the 12 bytes a link accepts, so only a link of
// shorter reports (rings only) shows the rule of the queue itself.
TEST(OutputQueueRule, AReportLongerThanTheLinksReportsIsDropped) {
    ManualClock clock;
    ShifterLink link(clock);
    link.OpenRingsOnly(12, 8);
    EXPECT_EQ(link.QueueCommand(Command::H8CalibrationWrite, kMainProduct,
                                {200, 60, 70, 80, 90, 100, 110, 120}),
              QueueResult::TooLong);
    EXPECT_EQ(link.QueueCommand(Command::Commit, kMainProduct), QueueResult::Queued);
    ASSERT_FALSE(link.Output().Empty());
    const auto slot = link.Output().ConsumerSlot();
    EXPECT_EQ(Report(slot.begin(), slot.end()), (Report{1, 11, 0, 0, 0, 0, 0, 0}));
    link.Output().AdvanceRead();
    EXPECT_TRUE(link.Output().Empty());
}

TEST_F(OutputQueue, AReportTooLongIsSaidWithTheLengthAllowed) {
    OpenFakeLink();
    dlg->NoteQueued(3, 11, QueueResult::TooLong);
    EXPECT_TRUE(diag.Contains(
        "output report too long for the link (13 bytes, 12 allowed): dropped (class 3)\n"));
}

TEST_F(OutputQueue, AClampedValueIsReported) {
    OpenFakeLink();
    dlg->QueueCommand(Command::SeqBoundariesWrite, {-5, 300});
    EXPECT_TRUE(
        diag.Contains("sequential boundaries: a value outside 0..255 was limited to that range\n"));
    // The limited values are still sent, -5 as 0 and 300 as 255. at(0) throws on an empty result,
    // so a missing report fails the test instead of reading past the end.
    EXPECT_EQ(TakeOutput().at(0), (Report{1, 3, 0x7E, 2, 0, 255, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace korvex::testing
