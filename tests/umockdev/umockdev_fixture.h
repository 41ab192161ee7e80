#pragma once
// The dialog on manual clock and timers, with the desktop program's real HID
// host (hidapi's hidraw backend, libudev), its real transfer threads and its
// device-change pieces, against shifters in a umockdev testbed of the test's
// own. Time moves by hand in short steps; between steps the test waits (real
// time) for the threads and the bridge to catch up. Which tick first sees a
// report still depends on the threads, and a tick that finds reports pauses
// 2 ms, so times after the first tick may differ by such a pause.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "hidraw/device_monitor.h"
#include "hidraw/hidapi_host.h"
#include "link/transfer_threads.h"
#include "support/dialog_fixture.h"
#include "support/wait_until.h"
#include "umockdev/emulated_shifter.h"

namespace korvex::testing {

// A shifter whose reports are the same every run: no jitter.
inline sim::ShifterConfig QuietShifter() {
    sim::ShifterConfig config;
    config.noise = 0;
    config.storedH8Gain = 0x21;
    return config;
}

class UmockdevFixture : public DialogFixture {
protected:
    UmockdevFixture() {
        hid = &host;
        options.fitCandidates = 1;  // the zone search is not what is looked at here
        // The real threads' share of virtual time: what the writer has queued
        // reaches the devices before a timer fires and around each pause of
        // the dialog.
        loop.GetHooks().pump = [this] { WaitForWriterIdle(); };
    }
    ~UmockdevFixture() override {
        // The link's threads and handles go before the devices they use.
        dlg.reset();
        shifters.clear();
    }

    EmulatedShifter& Plug(const NodeSpec& spec, bool withFirmware = true,
                          const sim::ShifterConfig& config = QuietShifter()) {
        auto firmware =
            withFirmware ? std::make_shared<sim::SimulatedShifter>(config, clock) : nullptr;
        shifters.push_back(std::make_unique<EmulatedShifter>(testbed, spec, firmware));
        return *shifters.back();
    }

    // Everything queued so far has been written and has reached its device.
    void WaitForWriterIdle() {
        if (!dlg || !dlg->Link().Transport() || !dlg->Link().Output().Allocated()) return;
        WaitUntil([&] { return dlg->Link().Output().Empty(); });
        for (auto& s : shifters) s->WaitUntilQuiet();
    }

    // Moves the dialog's time to t in steps of at most 10 ms, firing every
    // timer due by then (a pause of the dialog may already have carried the
    // time past t). After each step the watcher (if any) passes device
    // changes to the dialog, and the threads get a moment of real time.
    void AdvanceTo(std::uint64_t t) {
        do {
            RunFor(static_cast<std::uint32_t>(
                t > loop.Now() ? std::min<std::uint64_t>(10, t - loop.Now()) : 0));
            if (watch && watch()) dlg->OnDeviceChange();
            WaitForWriterIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (loop.Now() < t);
    }
    template <class Pred>
    bool AdvanceUntil(Pred done, std::uint32_t maxMs = 5000) {
        const std::uint64_t end = loop.Now() + maxMs;
        while (!done()) {
            if (loop.Now() >= end) return false;
            AdvanceTo(loop.Now() + 10);
        }
        return true;
    }

    // Declared first: everything below runs inside the testbed.
    Testbed testbed;
    hid::HidapiHost host;
    std::vector<std::unique_ptr<EmulatedShifter>> shifters;
    // Polled after every step; true when the devices changed.
    std::function<bool()> watch;
};

}  // namespace korvex::testing
