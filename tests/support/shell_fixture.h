#pragma once
// A dialog with an open fake link, detection stopped (as a found shifter
// leaves it) and the clock well past the start-up skip window, so the first
// status report a test feeds is handled.
#include <cstdint>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "support/fake_shifter.h"

namespace korvex::testing {

class ShellFixture : public DialogFixture {
protected:
    static constexpr std::uint32_t kStart = 100000;

    void SetUp() override {
        OpenFakeLink();
        timers.KillTimer(kTimerDetect);
        Advance(kStart);
        timers.ClearLog();
        diag.Clear();
    }

    CZentraGearShiftDlg& D() { return *dlg; }

    // The alternative product, its stored gains read by this link (the
    // dual intensity set waits for both until then): the shifter's replies
    // to the product-ID read and both gain reads. Their lines are cleared.
    void Alternative() {
        namespace rp = contract::reply;
        ProductReply(contract::kAlternativeProductId);
        Reply(Reply(rp::kH8GainAlt, 0, {0}));
        Reply(Reply(rp::kSeqGainAlt, 0, {0}));
        diag.Clear();
    }
    std::uint32_t Now() { return clock.TimeGetTime(); }

    // The link's start (its timer) sets the product's default intensity and
    // skip window, which runs from then; the capture restart it arms would
    // start the window once more and is left out.
    void LinkStarted() {
        D().OnTimer(kTimerLinkStart);
        timers.KillTimer(kTimerCaptureRestart);
        TakeOutput();
    }

    // Handles one status report directly, as the tick does for each report.
    bool Handle(const Report& report) { return D().HandleStatusReport(report.data()); }
    void Reply(const Report& report) { D().HandleRegisterReply(report.data()); }

    // Brings the dialog to a steady state in the given mode: gain known, the
    // gain settle time over, no intensity change pending. The report that
    // brings the gain lies off the map, so it leaves no trace; time passes
    // until its settle period and the skip window of any intensity change
    // it caused are over.
    void Settle(int buttons = 0, int gain = 9) {
        Handle(Status(buttons, 0, 0, gain));
        Advance(1000);
        TakeOutput();
        timers.KillTimer(kTimerCaptureRestart);
        diag.Clear();
    }

    static Report Reply(std::uint8_t code, std::uint8_t qualifier,
                        std::vector<std::uint8_t> data = {}) {
        return ReplyReport(code, qualifier, data);
    }

    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : diag.Lines()) n += l == line;
        return n;
    }
};

}  // namespace korvex::testing
