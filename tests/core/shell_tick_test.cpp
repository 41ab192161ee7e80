// The timer handler: the tick's drain of the input ring, link start and
// capture restart.
#include <gtest/gtest.h>

#include "res/dialog_template.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

class Tick : public ShellFixture {
protected:
    // The gain label is written only by a tick that handled a status report.
    bool GainLabelTouched() { return controls.SetTextCount(res::id::kGain) > 0; }
};

TEST_F(Tick, EmptyRingRestartsTheTickWithoutPause) {
    D().Tick();
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
    EXPECT_EQ(clock.TotalSlept(), 0u);
    EXPECT_FALSE(GainLabelTouched());
}

TEST_F(Tick, ReportsWaitingWithoutALinkStayInTheRing) {
    Feed(Status(0, 100, 100, 9));
    Feed(Status(0, 101, 101, 9));
    D().m_pDevice.reset();
    D().Tick();
    EXPECT_EQ(D().m_link.Input().Count(), 2);
    EXPECT_EQ(D().m_dwButtons, 0);
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(Tick, DrainsEverythingAndDrawsTheLastPosition) {
    Feed(Status(0, 100, 110, 9));
    Feed(Reply(0x1A, 0x10, {3, 1}));
    Feed(Status(0, 120, 130, 9));
    Feed({7, 1, 2, 3});  // unknown report id: taken out and ignored
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_EQ(D().m_nFirmwareVersion, 0x0103);
    EXPECT_EQ(D().m_nLastX, 120);
    EXPECT_EQ(D().m_nLastY, 130);
    EXPECT_EQ(controls.GetText(res::id::kGain), "Gain: 100.0 %");
    EXPECT_EQ(clock.TotalSlept(), 2u) << "one pause before the last report";
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(Tick, OnlyRepliesDoNotRedrawOrRelabel) {
    Feed(Reply(0x1A, 0x10, {3, 1}));
    Feed(Reply(0x55, 0));
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(Tick, EveryReportInsideTheSkipWindowIsDropped) {
    // Ten reports arrive while the window lasts; a register reply among them
    // is still taken.
    D().m_dwIntensityTime = Now();
    for (int i = 0; i < 5; ++i) Feed(Status(0, 100 + i, 100 + i, 9));
    Feed(Reply(0x1A, 0x10, {3, 1}));
    for (int i = 5; i < 10; ++i) Feed(Status(0, 100 + i, 100 + i, 9));
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_EQ(Count("skip input due to intensity change!\n"), 10);
    EXPECT_EQ(D().m_nFirmwareVersion, 0x0103);
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(D().m_ppTraceMap.Cell(100, 100), 0u) << "no lever position was marked";
    EXPECT_EQ(timers.Period(kTimerTick), 40u);

    // Once the window is over nothing of it is left to handle, and the next
    // report counts again.
    Advance(D().m_dwSkipWindow);
    D().Tick();
    EXPECT_FALSE(GainLabelTouched());
    Feed(Status(0, 120, 130, 9));
    D().Tick();
    EXPECT_EQ(D().m_nLastX, 120);
    EXPECT_TRUE(GainLabelTouched());
}

TEST_F(Tick, ASkipAfterHandledReportsStillDrawsThem) {
    // The first report changes the mode, whose intensity change makes the
    // next ones fall into the skip window.
    Feed(Status(0x400, 100, 250, 9));
    Feed(Status(0x400, 101, 101, 9));
    Feed(Status(0x400, 102, 102, 9));
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_EQ(Count("skip input due to intensity change!\n"), 2);
    EXPECT_EQ(D().m_nLastX, 100);
    EXPECT_TRUE(GainLabelTouched());
}

TEST_F(Tick, AReportArrivingDuringTheLastPauseWaitsForTheNextTick) {
    Feed(Status(0, 100, 100, 9));
    clock.SetSleepHook([this](std::uint32_t ms) {
        Advance(ms);
        Feed(Status(0, 140, 140, 9));
    });
    D().Tick();
    clock.SetSleepHook([this](std::uint32_t ms) { Advance(ms); });
    EXPECT_EQ(D().m_link.Input().Count(), 1);
    EXPECT_EQ(D().m_nLastX, 100);
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_EQ(D().m_nLastX, 140);
}

TEST_F(Tick, DrainsAFullRingInOneTick) {
    for (int i = 0; i < InputRing::kSlots - 1; ++i) Feed(Status(0, 10 + i % 200, 100, 9));
    ASSERT_TRUE(D().m_link.Input().Full());
    D().Tick();
    EXPECT_TRUE(D().m_link.Input().Empty());
    EXPECT_EQ(clock.TotalSlept(), 2u);
}

TEST_F(Tick, CompleteH8CalibrationStartsTheTest) {
    // Read during the drain's pause, before the display judges the test.
    int seenInDrain = 99;
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        seenInDrain = D().m_nTestProgress;
    });
    for (int progress : {-1, -5, 3}) {
        D().m_sampler.SetSamples(8);
        D().m_nTestProgress = progress;
        Feed(Reply(0x55, 0));
        D().Tick();
        EXPECT_EQ(seenInDrain, progress < 0 ? 0 : progress) << progress;
    }
    D().m_sampler.SetSamples(7);
    D().m_nTestProgress = -1;
    Feed(Reply(0x55, 0));
    D().Tick();
    EXPECT_EQ(seenInDrain, -1);
}

TEST_F(Tick, ShortSlotsAreReadAsZeroPadded) {
    // Reports shorter than the 12 bytes decoded never read past their slot.
    OpenFakeLink(6, 12);
    Feed({2, 0, 0x1A, 0x10, 0x02, 0x01});
    D().Tick();
    EXPECT_EQ(D().m_nFirmwareVersion, 0x0102);
    EXPECT_EQ(diag.Lines().front(),
              "0x02 0x00 0x1A 0x10 0x02 0x01 0x00 0x00 0x00 0x00 0x00 0x00\n");
}

TEST_F(Tick, RunsEvery40MsFromTheEndOfTheLast) {
    Feed(Status(0, 100, 100, 9));
    timers.SetTimer(kTimerTick, 40);
    RunFor(40);  // the tick fires at +40 and pauses 2 ms in its drain
    EXPECT_EQ(timers.Due(kTimerTick), loop.Now() + 40);
}

// ---- other timers ----------------------------------------------------------

class Timers : public ShellFixture {};

TEST_F(Timers, LostDeviceStopsItsTimerAndClosesTheLink) {
    timers.SetTimer(kTimerLostDevice, 50);
    D().OnTimer(kTimerLostDevice);
    EXPECT_FALSE(timers.Running(kTimerLostDevice));
    EXPECT_FALSE(D().LinkOpen());
}

TEST_F(Timers, UnknownIdsAreIgnored) {
    Feed(Status(0, 100, 100, 9));
    for (int id : {0, 4, 6, 7, 9, 1000}) D().OnTimer(id);
    EXPECT_EQ(D().m_link.Input().Count(), 1);
    EXPECT_TRUE(D().LinkOpen());
    EXPECT_TRUE(timers.Log().empty());
}

TEST_F(Timers, TickTimerRunsTheTick) {
    Feed(Status(0, 100, 100, 9));
    D().OnTimer(kTimerTick);
    EXPECT_TRUE(D().m_link.Input().Empty());
}

class LinkStart : public ShellFixture {};

TEST_F(LinkStart, MainProductQueriesAndSetsItsDefaults) {
    timers.SetTimer(kTimerLinkStart, 1000);
    controls.Enable(res::id::kSerialEdit, true);
    D().m_tuneEditor.MarkSaved();
    D().m_nTestProgress = 4;
    const std::uint32_t start = Now();

    D().OnTimer(kTimerLinkStart);

    EXPECT_FALSE(timers.Running(kTimerLinkStart));
    EXPECT_EQ(clock.TotalSlept(), 10u);
    EXPECT_EQ(D().m_nIntensity, 44);
    EXPECT_EQ(D().m_dwSkipWindow, 600u);
    EXPECT_EQ(D().m_dwIntensityTime, start + 10);
    EXPECT_FALSE(controls.IsEnabled(res::id::kSerialEdit));
    EXPECT_FALSE(D().m_tuneEditor.Saved());
    EXPECT_EQ(D().m_dwPrevButtons, 0xFFFFu);
    EXPECT_EQ(D().m_nTestProgress, -1);
    EXPECT_EQ(timers.Period(kTimerCaptureRestart), 300u);
    const std::vector<Report> expected{
        {1, 4, 0x74, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},  // stored H8 gain
        {1, 4, 0x6A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},  // stored sequential gain
        {1, 4, 0x12, 0x10, 0, 0, 0, 0, 0, 0, 0, 0},  // firmware version
        {1, 4, 0x03, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},  // serial number
        {1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // mode switch on
        {1, 4, 0x6B, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},  // analog mode
        {1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0},  // intensity 44
    };
    EXPECT_EQ(TakeOutput(), expected);
}

TEST_F(LinkStart, AlternativeProductHasItsOwnDefaults) {
    D().m_wBootPID = 0xC19D;
    D().OnTimer(kTimerLinkStart);
    EXPECT_EQ(D().m_nIntensity, 254);
    EXPECT_EQ(D().m_dwSkipWindow, 75u);
    auto out = TakeOutput();
    ASSERT_EQ(out.size(), 6u) << "the dual intensity set waits for both stored gains";
    EXPECT_EQ(out[0][2], 0x67);
    EXPECT_EQ(out[1][2], 0x68);
    D().HandleRegisterReply(Reply(0x6F, 0, {0x30}).data());
    D().HandleRegisterReply(Reply(0x70, 0, {0x28}).data());
    out = TakeOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][1], 12);
    EXPECT_EQ(out[0][2], 254);
    EXPECT_EQ(out[0][3], 254);
}

TEST_F(Timers, CaptureRestartThrowsAwayTheMeasurement) {
    auto& d = D();
    timers.SetTimer(kTimerCaptureRestart, 300);
    d.m_sampler.SetSamples(5);
    d.m_sampler.SetUpdates(2);
    d.m_nTune = {90, 80, 70, 60, 50, 40, 30, 20};
    d.m_nSeqBound = {150, 60};
    d.m_seqTravel.SetTravel(10, 200, 100);
    auto zones = d.m_zoneFit.Zones();
    zones[3].nX = 40;
    zones[3].dScore = 1.5;
    d.m_zoneFit.Set(zones, d.m_zoneFit.Fitted());
    d.m_nTestProgress = 6;
    d.m_nTestLine.fill(2);
    d.m_dwIntensityTime = 0;

    d.OnTimer(kTimerCaptureRestart);

    EXPECT_FALSE(timers.Running(kTimerCaptureRestart));
    EXPECT_EQ(d.m_dwIntensityTime, Now());
    EXPECT_EQ(d.m_sampler.Samples(), 0);
    EXPECT_EQ(d.m_sampler.Updates(), 0);
    EXPECT_EQ(d.m_nTune, (std::array<int, 8>{0, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(d.m_nSeqBound, (std::array<int, 2>{0, 60}));
    EXPECT_EQ(d.m_seqTravel.Min(), 9999);
    EXPECT_EQ(d.m_seqTravel.Max(), -9999);
    EXPECT_EQ(d.m_seqTravel.Y(), 0);
    EXPECT_EQ(d.m_zoneFit.Zones()[3].nX, 0);
    EXPECT_EQ(d.m_zoneFit.Zones()[3].dScore, 0.0);
    EXPECT_EQ(d.m_nTestProgress, -1);
    EXPECT_EQ(d.m_nTestLine, (std::array<int, 10>{}));
}

}  // namespace
}  // namespace korvex::testing
