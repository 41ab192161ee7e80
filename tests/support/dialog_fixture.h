#pragma once
// A dialog on manual ports: a clock that moves only when told, a timer table,
// the template's controls as a table, recorded diagnostics and a memory
// window. OpenFakeLink gives it an open link without any transfer thread, so
// a test feeds input reports into the input ring and reads what was queued on
// the output ring itself.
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

namespace korvex::testing {

using Report = std::vector<std::uint8_t>;

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : window(807, 471) {
        loop.GetHooks().onTimer = [this](int id) { dlg->OnTimer(id); };
    }

    // Builds the dialog (after a test has adjusted options) and runs its
    // start-up like the window does.
    CZentraGearShiftDlg& Dialog() {
        if (!dlg) {
            DialogPorts ports{clock, timers, controls, diag, hid, window, text, nullptr, nullptr};
            dlg = std::make_unique<CZentraGearShiftDlg>(ports, options);
            dlg->OnInitDialog();
        }
        return *dlg;
    }

    // An open link on reports of the given lengths, no threads.
    void OpenFakeLink(std::size_t inputLength = 12, std::size_t outputLength = 12) {
        auto& d = Dialog();
        d.Shifter().SetDevice(
            std::make_unique<HidDeviceInfo>(HidDeviceInfo{"fake", 0x3A5E, 0xC17B}));
        d.Shifter().SetFound(true);
        d.Link().OpenRingsOnly(inputLength, outputLength);
    }

    // Puts one input report into the input ring (as the reader would).
    void Feed(const Report& report) {
        auto& ring = dlg->Link().Input();
        ASSERT_FALSE(ring.Full());
        auto slot = ring.ProducerSlot();
        std::fill(slot.begin(), slot.end(), 0);
        std::copy_n(report.begin(), std::min(report.size(), slot.size()), slot.begin());
        ring.AdvanceWrite();
    }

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

    // Everything queued on the output ring so far, oldest first (as the
    // writer would send it), each with the clock value when it was taken.
    std::vector<Report> TakeOutput() {
        std::vector<Report> out;
        auto& ring = dlg->Link().Output();
        while (!ring.Empty()) {
            auto slot = ring.ConsumerSlot();
            out.emplace_back(slot.begin(), slot.end());
            ring.AdvanceRead();
        }
        return out;
    }

    // Moves the clock (and the timer table) forward without firing timers.
    void Advance(std::uint32_t ms) { loop.Advance(ms); }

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
    HidHost* hid = nullptr;
    MemoryWindow window;
    NullTextRenderer text;
    // Sleeps of the dialog advance the clock; a test may put its own hook on.
    VirtualLoop loop{clock, timers};
    std::unique_ptr<CZentraGearShiftDlg> dlg;
};

}  // namespace korvex::testing
