// The operations that queue commands in their fixed groups, with their pauses.
#include "link/commands.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
constexpr std::uint32_t kLoadPauseMs = 500;      // live gain settles before the reads
constexpr std::uint32_t kFineTunePauseMs = 100;  // around the commit of an H8 fine-tune
}  // namespace

void CZentraGearShiftDlg::QueryGainRegisters() {
    QueueCommand(Command::H8GainRead);
    QueueCommand(Command::SeqGainRead);
}

void CZentraGearShiftDlg::QuerySerialNumber() { QueueCommand(Command::SerialRead); }

void CZentraGearShiftDlg::LoadStoredCalibration() {
    const int storedGain = SequentialMode() ? SeqGainRegOrCurrent() : H8GainRegOrCurrent();
    QueueCommand(Command::LiveGainRestore, {storedGain});
    m_bGainRegsValid = false;
    m_ports.clock.Sleep(kLoadPauseMs);
    QueueCommand(Command::H8CalibrationRead);
    QueueCommand(Command::SeqCalibrationRead);
}

void CZentraGearShiftDlg::SetAnalogMode(bool checked) {
    QueueCommand(Command::AnalogModeWrite, {checked ? 0 : 1});
}

// Row 16 with its debug line; skipped when the odd and even limits are equal
// (for example both 0: nothing measured or read yet).
static void QueueH8Values(CZentraGearShiftDlg& d) {
    const auto& c = d.m_nCalib;
    if (c[0] == c[1]) return;
    d.QueueCommand(Command::H8CalibrationWrite, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
    d.DebugLine("ODD=%d, EVEN=%d.. 1/3=%d 3/5=%d 5/7%d 2/4=%d 4/6=%d 6/R=%d\n", c[0], c[1], c[2],
                c[3], c[4], c[5], c[6], c[7]);
}

void CZentraGearShiftDlg::StoreH8Calibration() {
    QueueCommand(Command::H8GainStore, {m_gain});
    QueueCommand(Command::H8RegisterQ);
    QueueH8Values(*this);
    m_bTuneEdited = false;
    QueueCommand(Command::Commit);
    m_bGainRegsValid = false;
}

void CZentraGearShiftDlg::StoreSequentialCalibration() {
    QueueCommand(Command::SeqGainStore, {m_gain});
    QueueCommand(Command::SeqRegisterI);
    QueueCommand(Command::SeqBoundariesWrite, {m_nSeqBound[0], m_nSeqBound[1]});
    QueueCommand(Command::Commit);
    m_bGainRegsValid = false;
    m_nCalibSamples = 1;
    m_bTuneEdited = false;
}

void CZentraGearShiftDlg::ApplyH8FineTune() {
    QueueH8Values(*this);
    m_bTuneEdited = false;
    m_ports.clock.Sleep(kFineTunePauseMs);
    QueueCommand(Command::Commit);
    m_ports.clock.Sleep(kFineTunePauseMs);
}

void CZentraGearShiftDlg::ApplySequentialFineTune() {
    QueueCommand(Command::SeqBoundariesWrite, {m_nSeqBound[0], m_nSeqBound[1]});
    QueueCommand(Command::Commit);
    m_bGainRegsValid = false;
    m_nCalibSamples = 1;
    m_bTuneEdited = false;
}

// Until this link has read a stored gain, the gain the shifter reports now
// stands in for it: sending that leaves the shifter as it is, where an unread
// register would carry the previous link's value or none at all.
std::uint8_t CZentraGearShiftDlg::H8GainRegOrCurrent() const {
    return m_bH8GainRegRead ? m_byH8GainReg : static_cast<std::uint8_t>(m_gain & 0xFF);
}

std::uint8_t CZentraGearShiftDlg::SeqGainRegOrCurrent() const {
    return m_bSeqGainRegRead ? m_bySeqGainReg : static_cast<std::uint8_t>(m_gain & 0xFF);
}

}  // namespace korvex
