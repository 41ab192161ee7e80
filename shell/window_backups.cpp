// Backups of what the shifter holds, kept before the window overwrites it,
// and the way back to the newest one that differs.
#include <algorithm>
#include <cstdio>

#include "i18n/translate.h"
#include "link/calibration_order.h"
#include "link/restore_groups.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {

// In the order of the held h8 array: FirstDifference uses the same index for the value and its
// name, so a reordering here would report a difference under the wrong limit.
constexpr const char* kH8Names[8] = {N_("odd limit"),    N_("even limit"),   N_("boundary 1-3"),
                                     N_("boundary 3-5"), N_("boundary 5-7"), N_("boundary 2-4"),
                                     N_("boundary 4-6"), N_("boundary 6-R")};

// A text longer than the buffer is cut at 95 characters, not written past its end.
std::string Pair(const char* name, int written, int read) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d written, %d read back", name, written, read);
    return text;
}

// The first value the shifter holds other than written, in the window's
// words; empty when none.
std::string DifferenceText(const StoredSet& written, const StoredSet& read) {
    const std::optional<StoredDifference> d = FirstDifference(written, read);
    if (!d) return {};
    switch (d->part) {
        case stored::kH8:
            return Pair(kH8Names[d->index], d->expected, d->actual);
        case stored::kSequential:
            return Pair(d->index == 0 ? N_("sequential down") : N_("sequential up"), d->expected,
                        d->actual);
        case stored::kH8Gain:
            return Pair(N_("H8 gain"), d->expected, d->actual);
        case stored::kSequentialGain:
            return Pair(N_("sequential gain"), d->expected, d->actual);
        default:
            // Whole entries: the window translates each as it shows it.
            return d->expected ? N_("analog mode on written, off read back")
                               : N_("analog mode off written, on read back");
    }
}

// Limits are clamped to one byte, so 300 becomes 255 and -5 becomes 0. The gains in NoteStoreGroup
// are masked instead, where 300 would become 44.
int Byte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

bool CZentraGearShiftDlg::KeepBackupBeforeWrite() {
    if (!m_backups) return true;
    if (!m_held.Complete()) {
        // The reads of a link start may not all have come back; ask again.
        if (!m_held.Knows(stored::kH8Gain)) QueueCommand(Command::H8GainRead);
        if (!m_held.Knows(stored::kSequentialGain)) QueueCommand(Command::SeqGainRead);
        if (!m_held.Knows(stored::kAnalog)) QueueCommand(Command::AnalogModeRead);
        if (!m_held.Knows(record::kSerial)) QueueCommand(Command::SerialRead);
        if (!m_held.Knows(record::kProduct)) QueueCommand(Command::ProductIdRead);
        if (!m_held.Knows(stored::kH8 | stored::kSequential)) ReadHeldBlocks();
        m_strBackupNote =
            N_("Nothing was stored in the shifter: its present values are not all read yet, so no "
               "backup of them could be kept. Try again in a moment.");
        m_bBackupProblem = true;
        DebugLine("store not sent: the shifter's values are not all read, no backup kept\n");
        return false;
    }
    const BackupKept kept = m_backups->Keep(m_held);
    if (!kept.ok) {
        m_strBackupNote =
            "Nothing was stored in the shifter: no backup of its present values could be kept (" +
            kept.problem + ").";
        m_bBackupProblem = true;
        DebugLine("store not sent: no backup kept (%s)\n", kept.problem.c_str());
        return false;
    }
    m_strBackupNote =
        (kept.repeated ? "Old values already kept in backup " : "Old values kept in backup ") +
        kept.name;
    m_bBackupProblem = false;
    m_storeInFlight = StoreInFlight{FailedWrites(), kept.where};
    m_bPreviousStale = true;
    DebugLine("backup of the shifter's values: %s%s\n", kept.where.c_str(),
              kept.repeated ? " (unchanged)" : "");
    return true;
}

std::uint64_t CZentraGearShiftDlg::FailedWrites() const {
    const LinkTransport* transport = m_link.Transport();
    return transport ? transport->FailedWrites() : 0;
}

void CZentraGearShiftDlg::ForgetSentStore() {
    // The writer counts a refused write before its report leaves the ring.
    if (m_storeInFlight && m_link.Output().Empty() &&
        FailedWrites() == m_storeInFlight->failedWrites) {
        m_storeInFlight.reset();
    }
}

std::string CZentraGearShiftDlg::UnpluggedStoreNote() const {
    if (!m_storeInFlight) return {};
    if (m_link.Output().Empty() && FailedWrites() == m_storeInFlight->failedWrites) return {};
    return "The shifter was unplugged before it took every value being stored: it may hold some "
           "of the new values and some of its old ones. What it held before is kept in " +
           m_storeInFlight->backup;
}

void CZentraGearShiftDlg::ReadHeldBlocks() {
    if (!m_backups) return;
    const ProductFacts& product = Product();
    if (m_link.QueueCommand(Command::H8CalibrationRead, product) == QueueResult::Queued) {
        ++m_nHeldH8Reads;
    }
    if (m_link.QueueCommand(Command::SeqCalibrationRead, product) == QueueResult::Queued) {
        ++m_nHeldSeqReads;
    }
}

bool CZentraGearShiftDlg::TakeHeldReply(const RegisterReply& reply) {
    if (!m_backups) return false;
    ShifterRecord& v = m_held;
    const ShifterRecord before = v;
    const unsigned answered = v.Take(reply);
    // The record's path is the link's: the shifter answering for it.
    if (answered == record::kProduct) v.path = m_shifter.Path();
    bool own = false;
    // Replies to the backups' own block reads are not the dialog's.
    if (answered == stored::kH8 && m_nHeldH8Reads > 0) {
        --m_nHeldH8Reads;
        own = true;
    } else if (answered == stored::kSequential && m_nHeldSeqReads > 0) {
        --m_nHeldSeqReads;
        own = true;
    }
    if (!v.SameValues(before) || v.serial != before.serial) m_bPreviousStale = true;
    if (m_restoreWritten && (m_restoreAwaits & answered)) {
        m_restoreAwaits &= ~answered;
        // The labels and lines show what the shifter holds now, not the
        // values the restore overwrote.
        if (answered == stored::kH8) {
            m_calibrator.Values().SetCalib(v.h8);
            m_calibrator.Values().SetTune(TuneFromDevice(m_calibrator.Values().Calib()));
        } else if (answered == stored::kSequential) {
            m_calibrator.Values().SetSeqBound(v.sequential);
        }
        if (m_restoreAwaits == 0) {
            const std::string when = BackupTimeText(m_restoreWritten->savedAt);
            const std::string difference = DifferenceText(m_restoreWritten->values, v);
            if (difference.empty()) {
                m_strBackupNote =
                    "Restored the values of " + when + "; every value read back matches";
                m_bBackupProblem = false;
                m_calibrator.Source() = {CalibrationSource::Restored, CalibrationSource::Restored};
            } else {
                // The note names what differs; nothing else claims a store.
                m_calibrator.Source() = {};
                m_strBackupNote =
                    "The shifter does not hold the values of " + when + ": " + difference;
                m_bBackupProblem = true;
            }
            DebugLine("restore of %s read back: %s\n", m_restoreWritten->where.c_str(),
                      difference.empty() ? "every value matches" : difference.c_str());
            m_restoreWritten.reset();
            m_bPreviousStale = true;
        }
    }
    return own;
}

void CZentraGearShiftDlg::NoteStoreGroup(std::span<const StoreStep> group,
                                         const StoreValues& values, bool queued) {
    if (!m_backups) return;
    ShifterRecord& v = m_held;
    // A part whose write did not go is no longer known.
    const auto written = [&v, queued](unsigned part) {
        if (!queued) v.Forget(part);
    };
    for (const StoreStep& step : group) {
        if (step.pauseMs != 0) continue;
        switch (step.row) {
            case Command::H8GainStore:
                v.h8Gain = values.gain & 0xFF;
                written(stored::kH8Gain);
                break;
            case Command::SeqGainStore:
                v.sequentialGain = values.gain & 0xFF;
                written(stored::kSequentialGain);
                break;
            case Command::H8CalibrationWrite:
                // Left out of the group while the limits are equal.
                if (!StoresH8Values(values.calib)) break;
                std::transform(values.calib.begin(), values.calib.end(), v.h8.begin(), Byte);
                written(stored::kH8);
                break;
            case Command::SeqBoundariesWrite:
                std::transform(values.seqBound.begin(), values.seqBound.end(), v.sequential.begin(),
                               Byte);
                written(stored::kSequential);
                break;
            case Command::Commit:
                // An analog mode written before is stored by this commit.
                if (m_nAnalogWritten) {
                    v.analogModeOn = *m_nAnalogWritten == 0;
                    written(stored::kAnalog);
                    m_nAnalogWritten.reset();
                }
                break;
            default:
                break;
        }
    }
    m_bPreviousStale = true;
}

std::optional<BackupFound> CZentraGearShiftDlg::PreviousBackup() {
    if (!m_backups || !LinkOpen() || !m_held.Complete()) return std::nullopt;
    if (m_bPreviousStale) {
        m_previousBackup = m_backups->Previous(m_held);
        m_bPreviousStale = false;
    }
    return m_previousBackup;
}

bool CZentraGearShiftDlg::RestorePreviousBackup() {
    if (!m_backups || !LinkOpen() || m_restoreWritten) return false;
    const std::optional<BackupFound> previous = PreviousBackup();
    if (!previous) {
        m_strBackupNote =
            N_("No backup differs from what the shifter holds now: nothing was written");
        m_bBackupProblem = false;
        return false;
    }
    if (!previous->refused.empty()) {
        m_strBackupNote = "The backup of " + BackupTimeText(previous->savedAt) +
                          " is not restored: " + previous->refused;
        m_bBackupProblem = true;
        return false;
    }
    // The restore overwrites what the shifter holds: that is kept first.
    if (!KeepBackupBeforeWrite()) return false;
    const ShifterRecord& b = previous->values;
    const ProductFacts& product = Product();
    m_nAnalogWritten.reset();
    QueueCommand(restore::kFirst, {restore::AnalogValue(b.analogModeOn)});
    // The restore's groups in order, each closed by its commit and followed
    // by the commit's pause; a group not queued whole ends it.
    bool queued = true;
    for (const restore::Group& group : restore::kGroups) {
        queued = m_link.QueueGroup(group.steps, restore::ValuesOf(group.part, b), product, {},
                                   GroupFailure::Stop);
        if (!queued) break;
    }
    // What was stored is known only once it is read back.
    m_held.Forget(stored::kAll);
    m_storedGains.MarkStale();
    DebugLine("restoring %s\n", previous->where.c_str());
    // The fine-tune applied before, and lines moved since, are overwritten.
    m_calibrator.TuneEditor().ForgetSaved();
    m_calibrator.TuneEditor().DropEdits();
    m_restoreWritten = previous;
    m_restoreAwaits = stored::kAll;
    QueueCommand(Command::H8GainRead);
    QueueCommand(Command::SeqGainRead);
    QueueCommand(Command::AnalogModeRead);
    ReadHeldBlocks();
    m_strBackupNote = queued ? "Restoring the values of " + BackupTimeText(previous->savedAt) +
                                   "; reading them back..."
                             : N_("The shifter took only part of the restore; reading back what "
                                  "it holds...");
    m_bBackupProblem = !queued;
    return true;
}

}  // namespace korvex
