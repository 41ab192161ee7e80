// Ending a link.
#include <algorithm>
#include <array>

#include "i18n/translate.h"
#include "link/commands.h"
#include "link/shifter_contract.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
constexpr std::uint32_t kGainReplyWaitMs = 100;
constexpr std::uint32_t kGainReplyPollMs = 10;

// Reads the stored gain of one mode and waits a little for its reply, taking
// register replies from the input ring (the tick no longer runs for this
// link; its status reports no longer matter).
void AwaitStoredGain(CZentraGearShiftDlg& d, bool sequential) {
    d.QueueCommand(sequential ? Command::SeqGainRead : Command::H8GainRead);
    for (std::uint32_t waited = 0; waited < kGainReplyWaitMs && !d.StoredGainKnown(sequential);
         waited += kGainReplyPollMs) {
        d.Ports().clock.Sleep(kGainReplyPollMs);
        d.Link().DrainInput([&d](std::span<const std::uint8_t> slot) {
            std::array<std::uint8_t, contract::kMinReportLength> report{};
            std::copy_n(slot.begin(), std::min(slot.size(), report.size()), report.begin());
            if (report[0] == contract::kRegisterReplyId) d.HandleRegisterReply(report.data());
        });
    }
}
}  // namespace

void CZentraGearShiftDlg::CloseLink() {
    const bool wasOpen = m_shifter.Device() != nullptr;
    if (wasOpen) {
        m_strFarewellNote.clear();
        // Nothing waits for a stored gain any more.
        if (m_storedGains.StopWaiting()) m_ports.timers.KillTimer(kTimerGainQuery);
        // Give the shifter back its own gain, then switch the mode off (the
        // link's close). Only the stored gain of the mode the shifter is in
        // will do: the live gain may be the program's own calibration
        // intensity.
        ShifterLink::Farewell farewell{std::nullopt, &Product()};
        const bool sequential = SequentialMode();
        // The program's intensity went out before the stored gain came (a
        // close during the link start): it is asked for all the same.
        const bool ownUnread = m_storedGains.OwnIntensitySent() && !m_storedGains.Valid() &&
                               !StoredGainKnown(sequential);
        if (m_storedGains.Valid() || ownUnread) {
            if (!StoredGainKnown(sequential)) AwaitStoredGain(*this, sequential);
            if (StoredGainKnown(sequential)) {
                farewell.storedGain = StoredGain(sequential);
            } else {
                DebugLine("live gain not restored: the stored %s gain was never read\n",
                          sequential ? "sequential" : "H8");
                if (m_storedGains.OwnIntensitySent()) {
                    m_strFarewellNote = i18n::Tr(
                        N_("the shifter did not say its stored gain in time, so it may keep the "
                           "program's intensity: start korvex-tool and close it again, or unplug "
                           "the shifter and plug it back in, to give it its own gain back"));
                }
            }
            m_storedGains.MarkStale();
        }
        m_link.Close(farewell);
    } else {
        m_link.Close(std::nullopt);
    }
    m_shifter.SetDevice(nullptr);
    m_games.Close();
    // What this link read belongs to this link's shifter.
    m_held = ShifterRecord{};
    m_nHeldH8Reads = m_nHeldSeqReads = 0;
    m_nAnalogWritten.reset();
    m_restoreWritten.reset();
    m_restoreAwaits = 0;
    m_previousBackup.reset();
    m_bPreviousStale = true;
    m_strBackupNote.clear();
    m_bBackupProblem = false;
    m_serial.reset();
    m_bKeptLinesOffered = false;
    m_strKeptNote.clear();
    m_storeInFlight.reset();
    m_ports.controls.EnableRange(0, 9999, false);
    if (wasOpen) {
        // A device change that came while this link was open or closing was
        // ignored, and the shifter may already be back (a replug takes tens
        // of ms, closing 150 ms): search again rather than wait for a change
        // that may never come. The dialog's close stops this timer again.
        m_ports.timers.KillTimer(kTimerDetect);
        m_ports.timers.SetTimer(kTimerDetect, 500);
    }
}

}  // namespace korvex
