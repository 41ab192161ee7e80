// The operations that queue commands in their fixed groups, with their pauses.
#include "i18n/translate.h"
#include "link/calibration_order.h"
#include "link/commands.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
constexpr std::uint32_t kLoadPauseMs = 500;       // live gain settles before the reads
constexpr std::uint32_t kGainQueryRetryMs = 500;  // a stored-gain reply not come by then is lost
}  // namespace

void CZentraGearShiftDlg::QueryGainRegisters() {
    QueueCommand(Command::H8GainRead);
    QueueCommand(Command::SeqGainRead);
}

void CZentraGearShiftDlg::QuerySerialNumber() { QueueCommand(Command::SerialRead); }

void CZentraGearShiftDlg::LoadStoredCalibration() {
    const bool sequential = SequentialMode();
    if (StoredGainKnown(sequential)) {
        QueueCommand(Command::LiveGainRestore, {StoredGain(sequential)});
    } else {
        // The live gain may be the program's own calibration intensity:
        // sending it would keep that, not restore anything. Ask first; the
        // restore follows the reply.
        DebugLine("live gain restore waits for the stored %s gain: not read yet\n",
                  sequential ? "sequential" : "H8");
        QueueCommand(sequential ? Command::SeqGainRead : Command::H8GainRead);
        m_storedGains.AwaitRestore(sequential);
        ArmGainQuery();
    }
    m_storedGains.MarkStale();
    m_ports.clock.Sleep(kLoadPauseMs);
    QueueCommand(Command::H8CalibrationRead);
    QueueCommand(Command::SeqCalibrationRead);
}

void CZentraGearShiftDlg::SetAnalogMode(bool checked) {
    QueueCommand(Command::AnalogModeWrite, {checked ? 0 : 1});
    m_nAnalogWritten = checked ? 0 : 1;
}

// Queues a store group of the link with the dialog's values; the H8 values
// row (left out while the odd and even limits are equal) is followed by its
// debug line. Nothing is queued when no backup of the values it overwrites
// could be kept.
static bool QueueStoreGroup(CZentraGearShiftDlg& d, std::span<const StoreStep> group) {
    if (!d.KeepBackupBeforeWrite()) return false;
    const StoreValues values{d.Intensity().Gain(), d.Values().Calib(), d.Values().SeqBound()};
    const bool queued = d.Link().QueueGroup(group, values, d.Product(), [&d](Command row) {
        if (row != Command::H8CalibrationWrite) return;
        const auto& c = d.Values().Calib();
        d.DebugLine("ODD=%d, EVEN=%d.. 1/3=%d 3/5=%d 5/7%d 2/4=%d 4/6=%d 6/R=%d\n", c[0], c[1],
                    c[2], c[3], c[4], c[5], c[6], c[7]);
    });
    d.NoteStoreGroup(group, values, queued);
    return true;
}

void CZentraGearShiftDlg::StoreH8Calibration() {
    if (!QueueStoreGroup(*this, store::kH8)) {
        SetSource(false, CalibrationSource::NotStored);
        return;
    }
    SetSource(false, CalibrationSource::Stored);
    m_calibrator.TuneEditor().DropEdits();
    m_storedGains.MarkStale();
    // A fine-tune applied before is replaced now: "Fine-Tune Saved" must
    // not stay on over values it no longer describes.
    m_calibrator.TuneEditor().ForgetSaved();
}

void CZentraGearShiftDlg::StoreSequentialCalibration() {
    if (!QueueStoreGroup(*this, store::kSequential)) {
        SetSource(true, CalibrationSource::NotStored);
        return;
    }
    SetSource(true, CalibrationSource::Stored);
    m_storedGains.MarkStale();
    m_calibrator.Sampler().SetSamples(1);
    m_calibrator.TuneEditor().DropEdits();
    m_calibrator.TuneEditor().ForgetSaved();  // as for the H8 calibration
}

void CZentraGearShiftDlg::ApplyH8FineTune() {
    // Not stored: the moved lines still wait for Apply.
    if (!QueueStoreGroup(*this, store::kH8FineTune)) {
        m_calibrator.TuneEditor().ForgetSaved();
        return;
    }
    m_calibrator.TuneEditor().DropEdits();
}

void CZentraGearShiftDlg::ApplySequentialFineTune() {
    if (!QueueStoreGroup(*this, store::kSequentialFineTune)) {
        m_calibrator.TuneEditor().ForgetSaved();
        return;
    }
    m_storedGains.MarkStale();
    m_calibrator.Sampler().SetSamples(1);
    m_calibrator.TuneEditor().DropEdits();
}

bool CZentraGearShiftDlg::ApplyKeptLines() {
    if (!KeptLinesWaiting()) return false;
    m_bKeptLinesOffered = true;
    const KeptLines kept = *m_keptLines;
    bool stored = false;
    if (kept.sequential) {
        m_calibrator.Values().SetSeqBound(kept.seqBound);
        stored = QueueStoreGroup(*this, store::kSequentialFineTune);
        if (stored) m_storedGains.MarkStale();
    } else {
        m_calibrator.Values().SetTune(kept.tune);
        m_calibrator.Values().SetCalib(DeviceFromTune(kept.tune));
        stored = QueueStoreGroup(*this, store::kH8FineTune);
    }
    if (!stored) return false;
    m_keptLines.reset();
    m_calibrator.TuneEditor().MarkSaved();
    m_strKeptNote = N_("The lines moved before the unplug are stored in the shifter");
    return true;
}

// The registers keep the previous link's values (or none) until this link
// has read them; only what was read may be sent back as a stored gain.
bool CZentraGearShiftDlg::StoredGainKnown(bool sequential) const {
    return m_storedGains.Known(sequential);
}

std::uint8_t CZentraGearShiftDlg::StoredGain(bool sequential) const {
    return m_storedGains.Value(sequential);
}

void CZentraGearShiftDlg::ArmGainQuery() {
    if (m_storedGains.Arm()) m_ports.timers.SetTimer(kTimerGainQuery, kGainQueryRetryMs);
}

void CZentraGearShiftDlg::GainQueryRetry() {
    m_ports.timers.KillTimer(kTimerGainQuery);
    const StoredGains::Reads reads = m_storedGains.Retry();
    if (!LinkOpen()) return;
    const bool needH8 = reads.h8;
    const bool needSeq = reads.sequential;
    if (!needH8 && !needSeq) return;
    DebugLine("stored gain asked again: no reply to the %s read\n",
              needH8 && needSeq ? "H8 and sequential" : (needH8 ? "H8" : "sequential"));
    if (needH8) QueueCommand(Command::H8GainRead);
    if (needSeq) QueueCommand(Command::SeqGainRead);
    ArmGainQuery();
}

void CZentraGearShiftDlg::StoredGainArrived() {
    const StoredGains::Arrival arrival = m_storedGains.Arrive(SequentialMode());
    if (arrival.restore) QueueCommand(Command::LiveGainRestore, {*arrival.restore});
    if (arrival.intensity) SetIntensity(*arrival.intensity);
    if (arrival.stopQuery) m_ports.timers.KillTimer(kTimerGainQuery);
}

}  // namespace korvex
