// Decoding of the shifter's input reports: status reports and register
// replies.
#include "link/register_reply.h"
#include "link/serial_text.h"
#include "link/shifter_contract.h"
#include "link/status_report.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

bool CZentraGearShiftDlg::HandleStatusReport(const std::uint8_t* report) {
    ReportFacts facts;
    facts.shifterFound = m_shifter.Found();
    facts.product = &Product();
    facts.now = m_ports.clock.TimeGetTime();
    return m_calibrator.OnStatusReport(DecodeStatusReport(report), facts, *this);
}

void CZentraGearShiftDlg::HandleRegisterReply(const std::uint8_t* r) {
    DebugLine(
        "0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X\n",
        r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]);

    const RegisterReply reply = DecodeRegisterReply(r, Product());
    // A calibration block read for a backup is not the dialog's to take.
    if (TakeHeldReply(reply)) return;
    // The stored values the reply carries, read as every reply is.
    StoredSet said;
    said.Take(reply);
    switch (reply.kind) {
        case ReplyKind::ProductId:
            m_shifter.SetBootPid(static_cast<std::uint16_t>(reply.value));
            DebugLine("Set m_wBootPID...\n");
            break;
        case ReplyKind::Firmware:
            m_shifter.SetFirmwareVersion(static_cast<int>(reply.value));
            break;
        case ReplyKind::AnalogMode:
            m_ports.controls.SetCheck(res::id::kAnalogMode, said.analogModeOn);
            break;
        case ReplyKind::H8Gain:
            m_storedGains.Take(false, static_cast<std::uint8_t>(said.h8Gain));
            StoredGainArrived();
            break;
        case ReplyKind::SeqGain:
            m_storedGains.Take(true, static_cast<std::uint8_t>(said.sequentialGain));
            StoredGainArrived();
            break;
        case ReplyKind::H8Calibration:
        case ReplyKind::SeqCalibration:
            m_calibrator.OnRegisterReply(reply, said);
            break;
        case ReplyKind::Serial: {
            const std::uint32_t serial = reply.value;
            m_serial = serial;
            m_ports.window.Invalidate();
            const std::string text = SerialText(serial);
            // Redraws the step tiles itself while a shifter is found.
            UpdateSerialByte(serial);
            m_ports.controls.SetText(res::id::kSerialEdit, text);
            break;
        }
        case ReplyKind::Unknown:
            break;
    }
}

}  // namespace korvex
