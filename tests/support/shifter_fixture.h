#pragma once
// A dialog brought to a state by the events that lead there, never by
// setting its parts: a shifter described in a few lines (a sane one, one
// thing changed per case) is plugged in, detected, linked and answered by
// its fake firmware, its lever reports come in through the input ring, and
// the user's clicks take it to the step asked for.
//
//   auto& d = Shifter().Alternative().Calibrated(kValues).InStep(Step::Test).Build();
//
// Afterwards the test goes on the same way (Lever, Click, Gates, Unplug) and
// reads what came out through the ports (TakeOutput, diag, timers,
// controls) and the dialog's const side (State()).
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "res/dialog_template.h"
#include "support/dialog_fixture.h"
#include "support/fake_shifter.h"

namespace korvex::testing {

// How far Build takes the dialog in the shifter's mode.
enum class Step {
    Linked,       // linked, its start answered and over; no lever report yet
    Calibration,  // the lever seen at rest: the mode's calibration step
    Test,         // Skip of the calibration: the stored values taken, the test step
    FineTune,     // Skip of the test too: the fine-tune step
};

class ShifterFixture : public DialogFixture {
protected:
    // The time a tick period takes and the lever's rest.
    static constexpr std::uint32_t kTickMs = 40;
    static constexpr int kRest = 128;

    class Builder {
    public:
        explicit Builder(ShifterFixture& f) : m_f(f) {}

        // The alternative product: its product-ID reply, and plain gain
        // values (64 = 100 %) instead of gain codes.
        Builder& Alternative() {
            m_d.product = &kAlternativeProduct;
            m_d.h8Gain = m_d.seqGain = m_d.gain = 64;
            return *this;
        }
        Builder& Sequential() {
            m_d.sequentialMode = true;
            return *this;
        }
        // The H8 calibration the shifter holds (device order).
        Builder& Calibrated(const std::array<std::uint8_t, 8>& h8) {
            m_d.h8 = h8;
            return *this;
        }
        // The sequential calibration it holds (down, up).
        Builder& CalibratedSequential(const std::array<std::uint8_t, 2>& bounds) {
            m_d.sequential = bounds;
            return *this;
        }
        Builder& StoredGains(std::uint8_t h8, std::uint8_t sequential) {
            m_d.h8Gain = h8;
            m_d.seqGain = sequential;
            return *this;
        }
        Builder& Serial(std::uint32_t serial) {
            m_d.serial = serial;
            return *this;
        }
        Builder& Firmware(std::uint8_t major, std::uint8_t minor) {
            m_d.firmwareMajor = major;
            m_d.firmwareMinor = minor;
            return *this;
        }
        // The gain byte of its status reports.
        Builder& Gain(std::uint8_t gain) {
            m_d.gain = gain;
            return *this;
        }
        // Register reads go unanswered (from the link's start on).
        Builder& Silent() {
            m_d.answers = false;
            return *this;
        }
        // Any other field.
        Builder& With(const std::function<void(ShifterDescription&)>& change) {
            change(m_d);
            return *this;
        }
        Builder& InStep(Step step) {
            m_step = step;
            return *this;
        }
        // With backups: the dialog keeps what the shifter holds before a
        // store (the test owns the backups object).
        Builder& Backups(CalibrationBackups& backups) {
            m_backups = &backups;
            return *this;
        }

        CZentraGearShiftDlg& Build() { return m_f.BuildDialog(m_d, m_step, m_backups); }

    private:
        ShifterFixture& m_f;
        ShifterDescription m_d;
        Step m_step = Step::Calibration;
        CalibrationBackups* m_backups = nullptr;
    };

    Builder& Shifter() { return m_builder; }

    // The dialog as a reader sees it.
    const CZentraGearShiftDlg& State() const { return *dlg; }
    FakeShifter& Device() { return *m_device; }

    // The shifter's next status report: the lever at x, y with these gates
    // pressed; then one tick period passes.
    void Lever(int x, int y, int gates = 0) {
        Feed(m_device->Status(x, y, gates));
        RunFor(kTickMs);
    }
    void Rest() { Lever(kRest, kRest); }
    // Through each gate in turn (its bit pressed, then neutral); the gate
    // test counts a gate after two passes.
    void Gates(std::initializer_list<int> gates) {
        for (int g : gates) {
            Lever(kRest, kRest, 1 << g);
            Rest();
        }
    }
    // A click on a button by id, then a tick period for what it asked of the
    // shifter to be answered and taken.
    bool Click(int id) {
        const bool handled = dlg->OnButtonClicked(id);
        RunFor(kTickMs * 2);
        return handled;
    }
    // The mode switch moved: the next reports carry the other mode.
    void SwitchMode(bool sequential) { m_device->SetSequentialMode(sequential); }
    // The same, and the lever at rest until the new mode's calibration step
    // is steady.
    void SwitchModeSettled(bool sequential) {
        SwitchMode(sequential);
        Settle(true);
    }
    // From a calibration step, Skip as far as the step: the calibration's
    // Skip takes the stored values, the test's passes the test.
    void SkipTo(Step step) {
        if (step == Step::Test || step == Step::FineTune) {
            Click(res::id::kAdjust);
            Rest();
        }
        if (step == Step::FineTune) {
            Click(res::id::kReTest);
            Rest();
        }
    }
    // Pulled out: the host lists it no more and the reader finds it gone;
    // then time for the link to close and detection to look once more.
    void Unplug() {
        host.UnplugAll();
        hands.Unplug();
        RunFor(1000);
    }

private:
    // The lever at rest, steady: the first report's gain is a change,
    // settled by the next. After a mode change the new mode's intensity set
    // is followed by its capture restart and skip window.
    void Settle(bool modeChange) {
        Rest();
        RunFor(modeChange ? 300 + State().Product().skipWindowMs + 100 : 100);
        Rest();
    }

    CZentraGearShiftDlg& BuildDialog(const ShifterDescription& d, Step step,
                                     CalibrationBackups* backups) {
        m_device.emplace(d);
        hands.onSent = [this](const Report& r) {
            m_device->Receive(r, [this](const Report& reply) { hands.Feed(reply); });
        };
        host.Plug({"/dev/hidraw0"});
        auto& dialog = Dialog();
        if (backups) dialog.SetBackups(backups);
        // Detection (timer 2 at 100 ms), the product-ID reply, the link's
        // start (a second later), its replies and the capture restart after
        // its intensity set, and the skip window after that.
        RunFor(1100 + 300 + d.product->skipWindowMs + 200);
        EXPECT_TRUE(dialog.LinkOpen()) << "the shifter was not linked";
        if (step != Step::Linked) Settle(d.sequentialMode);
        SkipTo(step);
        TakeOutput();
        diag.Clear();
        timers.ClearLog();
        return dialog;
    }

    Builder m_builder{*this};
    std::optional<FakeShifter> m_device;
};

}  // namespace korvex::testing
