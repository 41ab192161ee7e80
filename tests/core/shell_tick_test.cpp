// The timer handler: the tick's drain of the input ring, link start and
// capture restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/dialog_template.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// The label count is not reset within a test. A false answer covers every tick so far, while a
// true one does not tell which tick wrote it, so tests ask for false before they feed the report
// that should count.
class Tick : public ShellFixture {
protected:
    // The gain label is written only by a tick that handled a status report.
    bool GainLabelTouched() { return controls.SetTextCount(res::id::kGain) > 0; }
};

TEST_F(Tick, EmptyRingRestartsTheTickWithoutPause) {
    D().Tick();
    // No timer was started by the test, so the period proves that the tick itself starts the next
    // one, even with nothing to do.
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
    EXPECT_EQ(clock.TotalSlept(), 0u);
    EXPECT_FALSE(GainLabelTouched());
}

TEST_F(Tick, ReportsWaitingWithoutALinkStayInTheRing) {
    Feed(Status(0, 100, 100, 9));
    Feed(Status(0, 101, 101, 9));
    D().CloseLink();  // the rings stay until the next link
    D().Tick();
    // The tick must not take reports out while the link is closed; both are still there, and the
    // timer goes on regardless.
    EXPECT_EQ(D().Link().Input().Count(), 2);
    EXPECT_EQ(D().Lever().Buttons(), 0);
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(Tick, DrainsEverythingAndDrawsTheLastPosition) {
    Feed(Status(0, 100, 110, 9));
    // The version arrives low byte first: 3, 1 becomes 0x0103.
    Feed(Reply(0x1A, 0x10, {3, 1}));
    Feed(Status(0, 120, 130, 9));
    Feed({7, 1, 2, 3});  // unknown report id: taken out and ignored
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    EXPECT_EQ(D().Shifter().FirmwareVersion(), 0x0103);
    // Both positions were handled in turn, and the later one is what remains for the drawing.
    EXPECT_EQ(D().Lever().X(), 120);
    EXPECT_EQ(D().Lever().Y(), 130);
    EXPECT_EQ(controls.GetText(res::id::kGain), "Gain: 100.0 %");
    EXPECT_EQ(clock.TotalSlept(), 2u) << "one pause before the last report";
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

// A report the reader dropped on a full ring is told once, by the next
// tick, with the link's running count; a tick with no new loss says nothing.
TEST_F(Tick, DroppedReportsAreToldOnceByTheNextTick) {
    // Keeps only the lines that begin with the loss message, as other diagnostics land in the same
    // list.
    auto lossLines = [this] {
        std::vector<std::string> lines;
        for (const auto& l : diag.Lines()) {
            if (l.rfind("input ring full", 0) == 0) lines.push_back(l);
        }
        return lines;
    };
    Feed(Status(0, 100, 110, 9));
    // Counts losses directly instead of filling the ring, so the test controls the number and the
    // ring itself stays nearly empty.
    for (int i = 0; i < 3; ++i) D().Link().Input().CountOverflow();
    D().Tick();
    D().Tick();
    for (int i = 0; i < 2; ++i) D().Link().Input().CountOverflow();
    D().Tick();  // an empty ring: the loss is still told
    // Each line gives the loss since the last one told and then the total: 3 of 3, later 2 of 5.
    // The second tick adds no line.
    EXPECT_EQ(lossLines(), (std::vector<std::string>{
                               "input ring full: 3 input reports dropped (3 on this link)\n",
                               "input ring full: 2 input reports dropped (5 on this link)\n"}));
}

// Register replies are taken out and handled, but the label and the drawing depend on a lever
// status having been handled.
TEST_F(Tick, OnlyRepliesDoNotRedrawOrRelabel) {
    Feed(Reply(0x1A, 0x10, {3, 1}));
    Feed(Reply(0x55, 0));
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(Tick, EveryReportInsideTheSkipWindowIsDropped) {
    // Ten reports arrive while the window lasts; a register reply among them
    // is still taken.
    LinkStarted();
    // The reply is placed between the two halves, so the test sees that skipping one report
    // neither ends the drain nor swallows what follows.
    for (int i = 0; i < 5; ++i) Feed(Status(0, 100 + i, 100 + i, 9));
    Feed(Reply(0x1A, 0x10, {3, 1}));
    for (int i = 5; i < 10; ++i) Feed(Status(0, 100 + i, 100 + i, 9));
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    // One line for each of the ten lever reports. The reply is not counted, as the window applies
    // to lever reports only.
    EXPECT_EQ(Count("skip input due to intensity change!\n"), 10);
    EXPECT_EQ(D().Shifter().FirmwareVersion(), 0x0103);
    EXPECT_FALSE(GainLabelTouched());
    EXPECT_EQ(D().Trace().Cell(100, 100), 0u) << "no lever position was marked";
    EXPECT_EQ(timers.Period(kTimerTick), 40u);

    // Once the window is over nothing of it is left to handle, and the next
    // report counts again.
    Advance(D().Intensity().SkipWindow());
    D().Tick();
    // Skipped reports are gone for good; they are not kept and replayed when the window ends.
    EXPECT_FALSE(GainLabelTouched());
    Feed(Status(0, 120, 130, 9));
    D().Tick();
    EXPECT_EQ(D().Lever().X(), 120);
    EXPECT_TRUE(GainLabelTouched());
}

TEST_F(Tick, ASkipAfterHandledReportsStillDrawsThem) {
    // The first report changes the mode, whose intensity change makes the
    // next ones fall into the skip window.
    Feed(Status(0x400, 100, 250, 9));
    Feed(Status(0x400, 101, 101, 9));
    Feed(Status(0x400, 102, 102, 9));
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    // The window opens in the middle of a drain. The first report is handled, the two behind it
    // are dropped, and x stays at 100 instead of 102.
    EXPECT_EQ(Count("skip input due to intensity change!\n"), 2);
    EXPECT_EQ(D().Lever().X(), 100);
    EXPECT_TRUE(GainLabelTouched());
}

TEST_F(Tick, AReportArrivingDuringTheLastPauseWaitsForTheNextTick) {
    Feed(Status(0, 100, 100, 9));
    // The pause inside the drain is the one moment at which a test can let a report arrive while
    // the tick is running.
    clock.SetSleepHook([this](std::uint32_t ms) {
        Advance(ms);
        Feed(Status(0, 140, 140, 9));
    });
    D().Tick();
    // Puts the plain hook back; otherwise the second tick would feed yet another report during its
    // own pause and its ring would not end empty.
    clock.SetSleepHook([this](std::uint32_t ms) { Advance(ms); });
    // The drain works off what was waiting when it began. This bounds a tick even if reports keep
    // coming in.
    EXPECT_EQ(D().Link().Input().Count(), 1);
    EXPECT_EQ(D().Lever().X(), 100);
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    EXPECT_EQ(D().Lever().X(), 140);
}

TEST_F(Tick, DrainsAFullRingInOneTick) {
    // The ring is full with one slot unused, which the check below confirms. The x values run from
    // 10 to 209, so each fits a byte.
    for (int i = 0; i < InputRing::kSlots - 1; ++i) Feed(Status(0, 10 + i % 200, 100, 9));
    ASSERT_TRUE(D().Link().Input().Full());
    D().Tick();
    EXPECT_TRUE(D().Link().Input().Empty());
    // The pause is made once per tick and not once per report: a full ring costs the same 2 ms as
    // a few reports.
    EXPECT_EQ(clock.TotalSlept(), 2u);
}

TEST_F(Tick, CompleteH8CalibrationStartsTheTest) {
    // Read during the drain's pause, before the display judges the test.
    int seenInDrain = 99;
    // The hook reads the progress between the start of the drain and the judging of the test, a
    // value that is no longer visible when the tick returns.
    clock.SetSleepHook([&](std::uint32_t ms) {
        Advance(ms);
        seenInDrain = D().Steps().TestProgress();
    });
    // Any negative progress means not begun and becomes 0; a test already at gate 3 must not be
    // thrown back to the start.
    for (int progress : {-1, -5, 3}) {
        D().Sampler().SetSamples(8);
        D().Steps().SetTestProgress(progress);
        // An empty ring makes no pause, so without this reply the hook would never run and the old
        // reading would be checked again.
        Feed(Reply(0x55, 0));
        D().Tick();
        EXPECT_EQ(seenInDrain, progress < 0 ? 0 : progress) << progress;
    }
    // One sample short of the eight: the test must not start, and -1 stays.
    D().Sampler().SetSamples(7);
    D().Steps().SetTestProgress(-1);
    Feed(Reply(0x55, 0));
    D().Tick();
    EXPECT_EQ(seenInDrain, -1);
}

TEST_F(Tick, ShortSlotsAreReadAsZeroPadded) {
    // Reports shorter than the 12 bytes decoded never read past their slot.
    OpenRingsOnlyLink(6, 12);
    // Six bytes in a six-byte slot. The missing half of the 12 has to come out as zeros, and the
    // dumped line checked below shows exactly that.
    FeedRingsOnly({2, 0, 0x1A, 0x10, 0x02, 0x01});
    D().Tick();
    EXPECT_EQ(D().Shifter().FirmwareVersion(), 0x0102);
    EXPECT_EQ(diag.Lines().front(),
              "0x02 0x00 0x1A 0x10 0x02 0x01 0x00 0x00 0x00 0x00 0x00 0x00\n");
}

TEST_F(Tick, RunsEvery40MsFromTheEndOfTheLast) {
    Feed(Status(0, 100, 100, 9));
    timers.SetTimer(kTimerTick, 40);
    RunFor(40);  // the tick fires at +40 and pauses 2 ms in its drain
    // The period counts from the end of the handler. Started at 0, the tick fires at 40, ends at
    // 42 and is next due at 82, not 80.
    EXPECT_EQ(timers.Due(kTimerTick), loop.Now() + 40);
}

// ---- other timers ----------------------------------------------------------

class Timers : public ShellFixture {};

TEST_F(Timers, LostDeviceStopsItsTimerAndClosesTheLink) {
    // The timer is started first, so that finding it stopped afterwards says something.
    timers.SetTimer(kTimerLostDevice, 50);
    D().OnTimer(kTimerLostDevice);
    EXPECT_FALSE(timers.Running(kTimerLostDevice));
    EXPECT_FALSE(D().LinkOpen());
}

TEST_F(Timers, UnknownIdsAreIgnored) {
    Feed(Status(0, 100, 100, 9));
    for (int id : {0, 4, 6, 7, 9, 1000}) D().OnTimer(id);
    // The waiting report proves that no tick ran, and the empty log that no timer was started or
    // stopped.
    EXPECT_EQ(D().Link().Input().Count(), 1);
    EXPECT_TRUE(D().LinkOpen());
    EXPECT_TRUE(timers.Log().empty());
}

TEST_F(Timers, TickTimerRunsTheTick) {
    Feed(Status(0, 100, 100, 9));
    D().OnTimer(kTimerTick);
    EXPECT_TRUE(D().Link().Input().Empty());
}

class LinkStart : public ShellFixture {};

TEST_F(LinkStart, MainProductQueriesAndSetsItsDefaults) {
    timers.SetTimer(kTimerLinkStart, 1000);
    // The edit box, the saved mark and the progress are set to the opposite of what a link start
    // leaves, so each reset is visible.
    controls.Enable(res::id::kSerialEdit, true);
    D().TuneEditor().MarkSaved();
    D().Steps().SetTestProgress(4);
    const std::uint32_t start = Now();

    D().OnTimer(kTimerLinkStart);

    EXPECT_FALSE(timers.Running(kTimerLinkStart));
    EXPECT_EQ(clock.TotalSlept(), 10u);
    EXPECT_EQ(D().Intensity().Intensity(), 44);
    EXPECT_EQ(D().Intensity().SkipWindow(), 600u);
    // The intensity stamp is taken after the 10 ms of pauses. The skip window is thus counted from
    // the change itself and not from the start of the handler.
    EXPECT_EQ(D().Intensity().IntensityTime(), start + 10);
    EXPECT_FALSE(controls.IsEnabled(res::id::kSerialEdit));
    EXPECT_FALSE(D().TuneEditor().Saved());
    EXPECT_EQ(D().PreviousButtons(), 0xFFFFu);
    EXPECT_EQ(D().Steps().TestProgress(), -1);
    EXPECT_EQ(timers.Period(kTimerCaptureRestart), 300u);
    // Compared as a whole, so the order is part of the check: the stored gains are asked for first
    // and the intensity is set last.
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
    // The product has to be known before the link start runs, since the defaults and the registers
    // read are chosen by it.
    ProductReply(0xC19D);
    D().OnTimer(kTimerLinkStart);
    EXPECT_EQ(D().Intensity().Intensity(), 254);
    EXPECT_EQ(D().Intensity().SkipWindow(), 75u);
    auto out = TakeOutput();
    ASSERT_EQ(out.size(), 6u) << "the dual intensity set waits for both stored gains";
    EXPECT_EQ(out[0][2], 0x67);
    EXPECT_EQ(out[1][2], 0x68);
    // Handed straight to the reply handler, without ring or tick. The temporary report lives until
    // the call ends, so its data pointer is valid for the handler.
    D().HandleRegisterReply(Reply(0x6F, 0, {0x30}).data());
    D().HandleRegisterReply(Reply(0x70, 0, {0x28}).data());
    out = TakeOutput();
    // Exactly one set goes out once both gains are known, with 254 for each of its two
    // intensities.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][1], 12);
    EXPECT_EQ(out[0][2], 254);
    EXPECT_EQ(out[0][3], 254);
}

TEST_F(Timers, CaptureRestartThrowsAwayTheMeasurement) {
    auto& d = D();
    timers.SetTimer(kTimerCaptureRestart, 300);
    // Everything a measurement touches is filled with a value of its own, so that any part the
    // restart forgets would show.
    d.Sampler().SetSamples(5);
    d.Sampler().SetUpdates(2);
    d.Values().SetTune({90, 80, 70, 60, 50, 40, 30, 20});
    d.Values().SetSeqBound({150, 60});
    for (int y : {10, 200, 100}) d.SequentialCapture(128, y);
    // This is a copy; the changes reach the dialog only through Set(), which is given the current
    // fitted state back unchanged.
    auto zones = d.Zones().Zones();
    zones[3].nX = 40;
    zones[3].dScore = 1.5;
    d.Zones().Set(zones, d.Zones().Fitted());
    d.Steps().SetTestProgress(6);
    d.Steps().FillTestLines(2);
    ASSERT_NE(d.Intensity().IntensityTime(), Now()) << "the restart's stamp must show";

    d.OnTimer(kTimerCaptureRestart);

    // The timer is stopped by its own handler, so one request leads to one restart and not to one
    // every 300 ms.
    EXPECT_FALSE(timers.Running(kTimerCaptureRestart));
    EXPECT_EQ(d.Intensity().IntensityTime(), Now());
    EXPECT_EQ(d.Sampler().Samples(), 0);
    EXPECT_EQ(d.Sampler().Updates(), 0);
    // Only the first entry is cleared, 90 to 0, and the other seven keep their old numbers. The
    // boundaries below behave alike, so code must not take a nonzero later entry as a sign of a
    // valid calibration.
    EXPECT_EQ(d.Values().Tune(), (std::array<int, 8>{0, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{0, 60}));
    EXPECT_EQ(d.SeqTravel().Min(), 9999);
    EXPECT_EQ(d.SeqTravel().Max(), -9999);
    EXPECT_EQ(d.SeqTravel().Y(), 0);
    EXPECT_EQ(d.Zones().Zones()[3].nX, 0);
    EXPECT_EQ(d.Zones().Zones()[3].dScore, 0.0);
    EXPECT_EQ(d.Steps().TestProgress(), -1);
    EXPECT_EQ(d.Steps().TestLines(), (std::array<int, 10>{}));
}

}  // namespace
}  // namespace korvex::testing
