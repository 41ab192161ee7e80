#pragma once
// A dialog on manual ports: a clock that moves only when told, a timer table,
// the template's controls as a table, recorded diagnostics and a memory
// window. Its HID host lists what a test plugs in; the link's transport is
// the test's own hands (support/hand_link.h): no thread, the loop's pump
// sends what was queued, and a test feeds input reports itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/memory_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "manual_ports/table_controls.h"
#include "manual_ports/virtual_loop.h"
#include "shell/gear_shift_dlg.h"
#include "support/fake_shifter.h"
#include "support/hand_link.h"

namespace korvex::testing {

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : window(807, 471) {
        loop.GetHooks().onTimer = [this](int id) { dlg->OnTimer(id); };
        // Whenever time moves the writer sends what is queued.
        loop.GetHooks().pump = [this] { hands.Send(); };
    }

    // Builds the dialog (after a test has adjusted options) and runs its
    // start-up like the window does.
    CZentraGearShiftDlg& Dialog() {
        if (!dlg) {
            dlg = std::make_unique<CZentraGearShiftDlg>(Ports(text), options);
            dlg->OnInitDialog();
        }
        return *dlg;
    }

    // The fixture's ports with this text renderer. Only the hand host's
    // shifters are moved by hand; another host's (a simulated one) get the
    // program's own transfer threads.
    DialogPorts Ports(TextRenderer& renderer) {
        const bool byHand = hid == &host;
        return {clock,
                timers,
                controls,
                diag,
                hid,
                window,
                renderer,
                byHand ? MakeHandTransport : nullptr,
                byHand ? &hands : nullptr};
    }

    // A shifter plugged in and linked by the dialog's own detection, on
    // reports of the given lengths; the link's start (timer 5) is left out,
    // and the product-ID read it queued is dropped.
    void OpenFakeLink(std::size_t inputLength = 12, std::size_t outputLength = 12) {
        host.Plug({"fake", inputLength, outputLength});
        auto& d = Dialog();
        d.DetectDevice();
        ASSERT_TRUE(d.LinkOpen()) << "the plugged shifter was not linked";
        timers.KillTimer(kTimerLinkStart);
        hands.TakeOutput();
    }

    // A register reply handed to the dialog as the tick would.
    void ReplyToDialog(const Report& reply) { Dialog().HandleRegisterReply(reply.data()); }
    // The shifter's answer to the product-ID read: which product it is.
    void ProductReply(std::uint16_t productId) {
        ReplyToDialog(ReplyReport(contract::reply::kProductId, contract::reply::kProductIdQualifier,
                                  {static_cast<std::uint8_t>(productId & 0xFF),
                                   static_cast<std::uint8_t>(productId >> 8)}));
    }

    // Rings of the given lengths and a found shifter without any device:
    // the only way to slots shorter than the 12 bytes a link accepts, which
    // only a rings-only link (the fuzz target's) has.
    void OpenRingsOnlyLink(std::size_t inputLength, std::size_t outputLength) {
        auto& d = Dialog();
        d.Shifter().SetDevice(
            std::make_unique<HidDeviceInfo>(HidDeviceInfo{"fake", 0x3A5E, 0xC17B}));
        d.Shifter().SetFound(true);
        d.Link().OpenRingsOnly(inputLength, outputLength);
    }
    // A report fed by hand into a rings-only link.
    void FeedRingsOnly(const Report& report) {
        auto& ring = dlg->Link().Input();
        ASSERT_FALSE(ring.Full());
        auto slot = ring.ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        std::copy_n(report.begin(), std::min(report.size(), slot.size()), slot.begin());
        ring.AdvanceWrite();
    }

    // Puts one input report into the input ring (as the reader would).
    void Feed(const Report& report) { ASSERT_TRUE(hands.Feed(report)) << "input ring full"; }

    // A status report: buttons word, X, Y, gain; the further points equal X, Y.
    static Report Status(int buttons, int x, int y, int gain) {
        return {1,
                static_cast<std::uint8_t>(buttons & 0xFF),
                static_cast<std::uint8_t>((buttons >> 8) & 0xFF),
                static_cast<std::uint8_t>(x),
                static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(x),
                static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(x),
                static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(x),
                static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(gain)};
    }

    // Everything the link sent or still has queued, oldest first (as the
    // writer sends it); taken, so the next call starts after it.
    std::vector<Report> TakeOutput() { return hands.TakeOutput(); }

    // Moves the clock (and the timer table) forward without firing timers;
    // the writer sends what was queued by then.
    void Advance(std::uint32_t ms) {
        loop.Advance(ms);
        hands.Send();
    }

    // Moves time forward by ms, firing every timer that falls due on the way,
    // in time order, as the message loop would.
    void RunFor(std::uint32_t ms) {
        ASSERT_EQ(loop.RunFor(ms), VirtualLoop::End::Idle) << "a timer keeps firing at one instant";
    }

    // Diagnostic lines equal to line.
    int LinesEqual(const std::string& line) const {
        int n = 0;
        for (auto& l : diag.Lines()) n += l == line;
        return n;
    }
    // Starts of timer id with this period.
    int TimerStarts(int id, std::uint32_t period) const {
        int n = 0;
        for (auto& [i, p] : timers.Log()) n += (i == id && p == period);
        return n;
    }

    DialogOptions options;
    ManualClock clock;
    ManualTimers timers;
    TableControls controls;
    RecordingDiagnostics diag;
    // The shifters a test plugs in, and the hands that move the link's reports.
    HandHost host;
    HandLine hands;
    HidHost* hid = &host;
    MemoryWindow window;
    NullTextRenderer text;
    // Sleeps of the dialog advance the clock; a test may put its own hook on.
    VirtualLoop loop{clock, timers};
    std::unique_ptr<CZentraGearShiftDlg> dlg;
};

}  // namespace korvex::testing
