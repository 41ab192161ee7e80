// The gain label and the live intensity.
#include "link/commands.h"
#include "link/gain_table.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

namespace {
constexpr std::uint32_t kCaptureRestartMs = 300;
}  // namespace

void CZentraGearShiftDlg::UpdateGainLabel(int code) {
    // Rewrite only on a change, so a steady gain never repaints the control.
    const std::string text = GainLabelText(code, Product());
    if (m_ports.controls.GetText(res::id::kGain) != text) {
        m_ports.controls.SetText(res::id::kGain, text);
    }
}

void CZentraGearShiftDlg::SetIntensity(int value) {
    if (!LinkOpen()) return;
    DebugLine("**** --->>> set intensity to: %d with m_dwStepStates=0x%.8X\n", value,
              m_calibrator.Steps().Word());
    if (Product().intensityRegister == IntensityRegister::DualSet) {
        m_calibrator.Intensity().SetIntensityTime(m_ports.clock.TimeGetTime());
        if (!m_storedGains.Known(false) || !m_storedGains.Known(true)) {
            // One byte of the set carries a stored gain: until both are read
            // it would write a value never read into the other mode's
            // register. The set is sent when the replies are in.
            m_calibrator.Intensity().SetIntensity(value);
            m_storedGains.AwaitBoth(value);
            DebugLine("dual intensity set waits for the stored gains: %s not read yet\n",
                      !m_storedGains.Known(false) && !m_storedGains.Known(true)
                          ? "H8 and sequential"
                          : (!m_storedGains.Known(false) ? "H8" : "sequential"));
            ArmGainQuery();
            return;
        }
        // Byte 2 is the sequential mode's gain, byte 3 the H8 mode's: the mode
        // not being calibrated keeps its stored gain.
        int seq = value;
        int h8 = value;
        if (H8Step() == STEP_H8_CALIBRATION) {
            seq = m_storedGains.Value(true);
        } else if (SeqStep() == STEP_SEQ_CALIBRATION) {
            h8 = m_storedGains.Value(false);
        }
        QueueCommand(Command::DualIntensitySet, {seq, h8});
        m_storedGains.NoteOwnIntensity();
        m_calibrator.Intensity().SetIntensity(value);
    } else {
        const int row = IntensityRow(value);
        QueueCommand(Command::IntensitySet, {kGainTable[static_cast<std::size_t>(row)].code});
        m_storedGains.NoteOwnIntensity();
        m_calibrator.Intensity().SetIntensity(row);
        m_calibrator.Intensity().SetIntensityTime(m_ports.clock.TimeGetTime());
    }
    m_ports.timers.SetTimer(kTimerCaptureRestart, kCaptureRestartMs);
}

}  // namespace korvex
