// Timer dispatch, the 40 ms tick that drains the input ring, link start and
// capture restart.
#include <algorithm>
#include <array>

#include "link/shifter_contract.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "shell/tick_period.h"

namespace korvex {

namespace {
// Pause before the last report present. The drain ends with that report: one
// arriving in the pause is left for the next tick.
constexpr std::uint32_t kLastReportPauseMs = 2;
}  // namespace

void CZentraGearShiftDlg::OnTimer(int id) {
    switch (id) {
        case kTimerTick:
            Tick();
            break;
        case kTimerDetect:
            DetectDevice();
            // Without a link it draws the step pictures itself.
            ForgetStepTiles();
            break;
        case kTimerLostDevice: {
            m_ports.timers.KillTimer(kTimerLostDevice);
            KeepUnappliedLines();
            // Said once the link is closed, in the status line's backup part.
            const std::string note = UnpluggedStoreNote();
            CloseLink();
            if (!note.empty()) {
                m_strBackupNote = note;
                m_bBackupProblem = true;
            }
            break;
        }
        case kTimerLinkStart:
            LinkStart();
            break;
        case kTimerCaptureRestart:
            CaptureRestart();
            break;
        case kTimerGainQuery:
            GainQueryRetry();
            break;
        default:
            break;
    }
}

void CZentraGearShiftDlg::Tick() {
    // Stopped first and restarted last: ticks never overlap, and the period
    // counts from the end of one tick.
    m_ports.timers.KillTimer(kTimerTick);
    ForgetSentStore();

    auto& ring = m_link.Input();
    // The drain noted on the ring lets the reader hand over its next batch
    // just before the next tick.
    const auto restart = [&] {
        GameViewTick();
        ring.NoteDrained();
        m_ports.timers.SetTimer(kTimerTick, kTickPeriodMs);
    };
    // Reports the reader had to drop: the tick fell behind by a whole ring.
    if (const ShifterLink::InputLoss loss = m_link.TakeInputLoss(); loss.since != 0) {
        DebugLine("input ring full: %llu input reports dropped (%llu on this link)\n",
                  static_cast<unsigned long long>(loss.since),
                  static_cast<unsigned long long>(loss.total));
    }
    if (ring.Empty()) {
        if (LinkOpen()) {
            RefreshDisplay(false, m_calibrator.Lever().X(), m_calibrator.Lever().Y());
        } else {
            RefreshDisplay(false, 0, 0);
        }
        restart();
        return;
    }
    if (!LinkOpen()) {
        // Left in the ring; the next link resets the indices and drops them.
        RefreshDisplay(false, 0, 0);
        restart();
        return;
    }

    if (m_calibrator.Sampler().Samples() == 8 && m_calibrator.Steps().TestProgress() < 0)
        m_calibrator.Steps().SetTestProgress(0);

    int count = 0;
    int lastX = 0;
    int lastY = 0;
    const auto take = [&](std::span<const std::uint8_t> slot) {
        // The decoders read bytes 0 to 11; a shorter slot is padded with
        // zeros rather than read past its end.
        std::array<std::uint8_t, contract::kMinReportLength> report{};
        std::copy_n(slot.begin(), std::min(slot.size(), report.size()), report.begin());

        if (report[0] == contract::kRegisterReplyId) {
            HandleRegisterReply(report.data());
        } else if (report[0] == contract::kStatusReportId) {
            // Every report met while the skip window lasts is dropped, not
            // only the first: those left in the ring would otherwise be taken
            // as soon as the window ends, although they were measured at the
            // old intensity or while the new one settled.
            if (HandleStatusReport(report.data())) {
                ++count;
                lastX = report[contract::status::kX];
                lastY = report[contract::status::kY];
            } else {
                DebugLine("skip input due to intensity change!\n");
            }
        }
    };
    m_link.DrainInput(take, [this] { m_ports.clock.Sleep(kLastReportPauseMs); });

    if (count > 0) {
        UpdateGainLabel(m_calibrator.Intensity().Gain());
        RefreshDisplay(false, lastX, lastY);
    }
    restart();
}

void CZentraGearShiftDlg::LinkStart() {
    m_ports.timers.KillTimer(kTimerLinkStart);
    m_ports.clock.Sleep(10);

    m_calibrator.Intensity().SetIntensity(Product().defaultIntensity);
    m_calibrator.Intensity().SetSkipWindow(Product().skipWindowMs);
    m_calibrator.Intensity().SetIntensityTime(m_ports.clock.TimeGetTime());

    QueryGainRegisters();
    QueueCommand(Command::FirmwareRead);
    QuerySerialNumber();

    // The serial number is shown, never edited.
    m_ports.controls.Enable(res::id::kSerialEdit, false);
    m_calibrator.TuneEditor().ForgetSaved();

    QueueCommand(Command::ModeSwitchOn);
    QueueCommand(Command::AnalogModeRead);
    // A backup before the first store needs the calibration blocks too.
    ReadHeldBlocks();
    SetIntensity(m_calibrator.Intensity().Intensity());

    m_dwPrevButtons = 0xFFFF;
    m_calibrator.Steps().SetTestProgress(-1);
    BeginCalibrationRun();
    m_calibrator.Pass().Reset();
    m_calibrator.Source() = {};
    OpenGameView();
}

void CZentraGearShiftDlg::CaptureRestart() {
    m_ports.timers.KillTimer(kTimerCaptureRestart);
    RestartFacts facts;
    facts.sequential = SequentialMode();
    facts.now = m_ports.clock.TimeGetTime();
    Apply(m_calibrator.RestartRun(RestartReason::CaptureRestart, facts));
}

void CZentraGearShiftDlg::BeginCalibrationRun() { Apply(m_calibrator.BeginRun()); }

void CZentraGearShiftDlg::ResetTestProgress() { m_calibrator.Steps().ResetTestProgress(); }

}  // namespace korvex
