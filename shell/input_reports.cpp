// Decoding of the shifter's input reports: status reports and register
// replies.
#include "link/calibration_order.h"
#include "link/register_reply.h"
#include "link/shifter_contract.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "shell/serial_text.h"

namespace korvex {

namespace {
constexpr std::uint32_t kGainSettleMs = 60;
constexpr std::uint32_t kAutoIntensityPauseMs = 50;

// True while now lies in the settle period that ends at deadline (at most
// kGainSettleMs ahead). Reads the distance to the deadline rather than
// comparing the raw times, so a clock that wraps at 2^32 neither starts a
// clearing that never ends nor drops the one under way.
bool BeforeSettleDeadline(std::uint32_t now, std::uint32_t deadline) {
    const std::uint32_t left = deadline - now;
    return left != 0 && left <= kGainSettleMs;
}
}  // namespace

bool CZentraGearShiftDlg::HandleStatusReport(const std::uint8_t* report) {
    namespace st = contract::status;
    const std::uint32_t now = m_ports.clock.TimeGetTime();

    // The gates the user went through count for the status line's passes
    // even while the measuring skips the reports.
    if ((report[st::kButtonsHigh] & 0x04) == 0 && H8Step() == STEP_H8_CALIBRATION &&
        m_sampler.Samples() == 0) {
        m_pass.See(report[st::kButtonsLow]);
    }

    // Skip window after an intensity change. Signed, so a time stamp set
    // ahead of now (auto-intensity) skips as well.
    const auto sinceChange = static_cast<std::int32_t>(now - m_intensity.IntensityTime());
    if (static_cast<std::int64_t>(sinceChange) <
        static_cast<std::int64_t>(m_intensity.SkipWindow())) {
        return false;
    }

    const int x = report[st::kX];
    const int y = report[st::kY];
    const bool sequential = (report[st::kButtonsHigh] & 0x04) != 0;

    if (sequential != SequentialMode()) {
        // The mode switch moved: start the new mode from its calibration.
        m_steps.Clear();
        if (m_shifter.Found()) {
            if (sequential) {
                SetStepSeq(STEP_SEQ_CALIBRATION);
            } else {
                SetStepH8(STEP_H8_CALIBRATION);
            }
        }
        ResetTestProgress();
        SetIntensity(Product().defaultIntensity);
        m_tuneEditor.Reset();
        m_sampler.ResetUpdates();
        m_seqTravel.Restart();
        m_values.ForgetMeasured();
        m_sampler.SetSamples(0);
        BeginCalibrationRun();
        m_pass.Reset();
        m_source = {};
    }

    m_lever.SetButtons(report[st::kButtonsLow] + report[st::kButtonsHigh] * 256);

    const int gain = report[st::kGain];
    if (gain != m_intensity.Gain()) {
        DebugLine("g=%d, m_gain=%d\n", gain, m_intensity.Gain());
        m_intensity.SetGainSettleTime(now + kGainSettleMs);
    } else if (BeforeSettleDeadline(now, m_intensity.GainSettleTime())) {
        // The lever positions seen around a gain change belong to the old
        // gain: start the map and the measurements afresh. The zones are a
        // reading of the map and go with it: kept, they would be fitted and
        // taken again on a map that no longer holds their lever work.
        m_ppTraceMap.Clear();
        m_zoneFit.ClearZones();
        m_sampler.ResetUpdates();
        m_seqTravel.Restart();
        m_pass.GainChanged();
        // The values a Skip took are the shifter's, not measured at the old
        // gain: they stay, also once an Apply has stopped taking calibration
        // replies (an Apply right after the Skip's own gain restore was seen).
        if (!m_steps.Adjust() && SourceOf(SequentialMode()) != CalibrationSource::AsHeld) {
            m_values.ForgetMeasured();
            m_sampler.SetSamples(0);
        }
    } else if (m_ports.clock.TimeGetTime() - m_intensity.IntensityTime() > kAutoIntensityPauseMs &&
               m_sampler.Updates() == 0) {
        // The clock is read again: a mode change above may have stamped the
        // intensity time after `now` (the output queue can pause when full).
        AutoIntensity(x, y);
    }
    if (gain != m_intensity.Gain()) m_intensity.SetGain(gain);

    if (x > 5 && x < 250 && y > 5 && y < 250) {
        m_ppTraceMap.MarkLever(x, y);
        if (SequentialMode()) {
            SequentialCapture(x, y);
        } else if (m_values.Tune()[0] == 0) {
            m_steps.SetTestProgress(-1);
        }
    }
    m_ppTraceMap.MarkPoint(report[st::kX1], report[st::kY1]);
    m_ppTraceMap.MarkPoint(report[st::kX2], report[st::kY2]);
    m_ppTraceMap.MarkPoint(report[st::kX3], report[st::kY3]);
    return true;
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
            // Only a read the user asked for (Skip) may replace the values.
            if (!m_steps.Adjust()) return;
            m_values.SetCalib(said.h8);
            m_values.SetTune(TuneFromDevice(m_values.Calib()));
            break;
        case ReplyKind::SeqCalibration:
            m_values.SetSeqBound(said.sequential);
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
