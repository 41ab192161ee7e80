#pragma once
// The dialog on manual ports with a fake HID host and the real transfer
// threads. The virtual loop moves time; its pump, the real threads' share of
// that time, waits (real time) until the writer has sent what was queued,
// before each timer and around each pause of the user-interface thread, as
// the real pause would give it time to.
#include <cstdint>
#include <initializer_list>

#include "link/fake_hid.h"
#include "link/transfer_threads.h"
#include "support/dialog_fixture.h"

namespace korvex::testing {

// A report of len bytes: the given head, zeros after it.
inline Bytes Padded(std::initializer_list<std::uint8_t> head, std::size_t len = 12) {
    Bytes b(head);
    b.resize(len, 0);
    return b;
}

class LinkFixture : public DialogFixture {
protected:
    LinkFixture() : host(&clock) {
        hid = &host;
        // The panel's zone search is not what these tests look at; keep
        // each tick short.
        options.fitCandidates = 1;
        loop.GetHooks().pump = [this] { WaitForWriterIdle(); };
    }
    // The dialog joins its threads when it goes; do that while the fake
    // devices' test-side records still exist.
    ~LinkFixture() override { dlg.reset(); }

    void WaitForWriterIdle() {
        if (!dlg || !dlg->Link().Transport() || !dlg->Link().Output().Allocated()) return;
        WaitUntil([&] { return dlg->Link().Output().Empty(); });
    }

    ThreadedTransport* Transport() {
        return dlg ? dynamic_cast<ThreadedTransport*>(dlg->Link().Transport()) : nullptr;
    }

    // The shifter sends these reports; the reader hands them over and the
    // next tick takes them.
    void Arrive(FakeDeviceState& dev, std::initializer_list<Bytes> reports) {
        const int expected = (dlg->Link().Input().WriteIndex() + static_cast<int>(reports.size())) %
                             InputRing::kSlots;
        for (const Bytes& r : reports) dev.PushReport(r);
        ASSERT_TRUE(WaitUntil([&] { return dlg->Link().Input().WriteIndex() == expected; }));
        dlg->Tick();
    }

    // The shifter is pulled out: the reader finds it gone and the dialog
    // closes the link (the lost-device timer, then the close's pauses).
    void Unplug(FakeDeviceState& dev) {
        dev.Unplug();
        host.DetachAll();
        ASSERT_TRUE(WaitUntil([&] { return timers.HasPosted(); }));
        RunFor(50);
        ASSERT_FALSE(dlg->LinkOpen());
    }

    // Controls with ids 0..9999 all in the given state, 1017 excepted when
    // asked.
    ::testing::AssertionResult LinkControls(bool enabled, bool analogModeDisabled) {
        for (int id : controls.Ids()) {
            if (id < 0 || id > 9999) continue;
            bool want = enabled;
            if (id == 1017 && analogModeDisabled) want = false;
            if (controls.IsEnabled(id) != want) {
                return ::testing::AssertionFailure()
                       << "control " << id << (want ? " disabled" : " enabled");
            }
        }
        return ::testing::AssertionSuccess();
    }

    FakeHidHost host;
};

}  // namespace korvex::testing
