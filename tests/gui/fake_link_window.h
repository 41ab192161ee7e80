#pragma once
// The Qt window on manual time with a fake shifter the dialog detects: the
// test sends the shifter's reports (the real reader hands them over) and
// delivers the timers itself, so each tick takes exactly what was sent.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/desktop_session.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "support/wait_until.h"
#include "tests/link/fake_hid.h"

namespace korvex::qtwin {

using korvex::testing::Bytes;

// A report of 12 bytes: the given head, zeros after it.
inline Bytes Report12(std::initializer_list<std::uint8_t> head) {
    Bytes b(head);
    b.resize(12, 0);
    return b;
}
// A status report: the lever at x, y with these buttons (bit 10 the
// sequential mode) and gain byte.
inline Bytes LeverAt(int x, int y, std::uint32_t buttons = 0, int gain = 9) {
    const auto b = [](auto v) { return static_cast<std::uint8_t>(v); };
    return Report12(
        {1, b(buttons), b(buttons >> 8), b(x), b(y), b(x), b(y), b(x), b(y), b(x), b(y), b(gain)});
}

class FakeLinkWindow {
protected:
    static constexpr std::uint32_t kSequential = 0x400;

    // The link's threads end before the fake device's records go. (Closing
    // the window would ask about lines a test moved.)
    ~FakeLinkWindow() { session.reset(); }

    // The window opened, the shifter detected and linked, its product and
    // serial number answered and the link's start over.
    void Link() {
        dev = host.Attach("/dev/hidraw0");
        session = std::make_unique<DesktopSession>(&host, diag, SessionOptions{}, &clock, &timers);
        session->DeliverTimer(kTimerDetect);
        ASSERT_TRUE(Dialog().LinkOpen());
        ASSERT_NO_FATAL_FAILURE(Arrive({Report12({2, 0, 0x08, 0x81, 0x7B, 0xC1})}));
        clock.Advance(1000);
        session->DeliverTimer(kTimerLinkStart);
        ASSERT_NO_FATAL_FAILURE(Arrive({Report12({2, 0, 0x0B, 0, 0x4B, 0x1C, 0xFD, 0x06})}));
    }

    // The lever at rest in the given mode, a skip window after the last
    // intensity change (a mode switch is one: it takes a second report).
    void AtRest(std::uint32_t mode, int gain = 9) {
        clock.Advance(1000);
        ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, mode, gain)}));
        clock.Advance(1000);
        ASSERT_NO_FATAL_FAILURE(Arrive({LeverAt(128, 128, mode, gain)}));
    }

    // Skip of the calibration: the stored values the shifter answers (H8 in
    // device order, the sequential boundaries) are taken and the test begins.
    void SkipCalibration(const std::array<std::uint8_t, 8>& h8,
                         const std::array<std::uint8_t, 2>& sequential) {
        ASSERT_EQ(session->Window().GetText(res::id::kAdjust), "Skip");
        Dialog().OnButtonClicked(res::id::kAdjust);
        ASSERT_NO_FATAL_FAILURE(Arrive(
            {Report12({2, 0, 0x7E, 0, h8[0], h8[1], h8[2], h8[3], h8[4], h8[5], h8[6], h8[7]}),
             Report12({2, 0, 0x86, 0, sequential[0], sequential[1]})}));
    }

    // The shifter sends these reports; the reader hands them over and the
    // tick takes them (and draws).
    void Arrive(const std::vector<Bytes>& reports) {
        const auto& ring = std::as_const(Dialog()).Link().Input();
        const int expected =
            (ring.WriteIndex() + static_cast<int>(reports.size())) % InputRing::kSlots;
        for (const Bytes& r : reports) dev->PushReport(r);
        ASSERT_TRUE(korvex::testing::WaitUntil([&] { return ring.WriteIndex() == expected; }));
        session->DeliverTimer(kTimerTick);
    }

    ShifterWindow& Window() { return session->Window(); }
    CZentraGearShiftDlg& Dialog() { return session->Dialog(); }

    ManualClock clock{10000};
    ManualTimers timers;
    RecordingDiagnostics diag;
    korvex::testing::FakeHidHost host{&clock};
    std::shared_ptr<korvex::testing::FakeDeviceState> dev;
    std::unique_ptr<DesktopSession> session;
};

}  // namespace korvex::qtwin
