// Moved lines that an unplug would have dropped: kept, then offered again
// when the same shifter is back.
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::KeepUnappliedLines() {
    if (!LinkOpen() || !m_calibrator.TuneEditor().Edited() || !m_serial) return;
    KeptLines kept;
    kept.serial = *m_serial;
    // The lines Apply would have stored: the sequential ones first.
    if (SeqStep() == STEP_SEQ_FINE_TUNE) {
        kept.sequential = true;
        kept.seqBound = m_calibrator.Values().SeqBound();
    } else if (H8Step() == STEP_H8_FINE_TUNE) {
        kept.tune = m_calibrator.Values().Tune();
    } else {
        return;
    }
    m_keptLines = kept;
    DebugLine("moved lines kept for the shifter's return (serial %u)\n", kept.serial);
}

bool CZentraGearShiftDlg::KeptLinesWaiting() const {
    // Asked once the link has read what a backup before the write needs.
    return m_keptLines && !m_bKeptLinesOffered && LinkOpen() && m_serial &&
           *m_serial == m_keptLines->serial && (!m_backups || m_held.Complete());
}

void CZentraGearShiftDlg::DiscardKeptLines() {
    m_keptLines.reset();
    m_bKeptLinesOffered = true;
}

void CZentraGearShiftDlg::LeaveKeptLines() { m_bKeptLinesOffered = true; }

}  // namespace korvex
