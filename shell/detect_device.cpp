// Finding the shifter and opening the link.
#include <memory>

#include "i18n/translate.h"
#include "link/link_limits.h"
#include "link/shifter_contract.h"
#include "link/transfer_threads.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "shell/tick_period.h"

namespace korvex {

using link_limits::kPermissionAdvice;

bool CZentraGearShiftDlg::OpenLink(HidHost& host) {
    m_ports.controls.Enable(res::id::kReadRegisters, true);

    // Any reason not to link counts as "not found": the device object goes,
    // and timer 2 keeps searching.
    auto notLinked = [this](std::string problem) {
        m_shifter.SetLinkProblem(std::move(problem));
        m_shifter.SetDevice(nullptr);
        m_shifter.SetFound(false);
        return false;
    };

    CZentraGearShiftDlg* dlg = this;
    const DialogPorts& ports = m_ports;
    const OpenOutcome opened = m_link.Open(
        host, m_shifter.Path(),
        [&ports]() -> std::unique_ptr<LinkTransport> {
            if (ports.makeTransport) return ports.makeTransport(ports.transportContext);
            // The tick takes the reports only every period: the reader need
            // not wake for each.
            return std::make_unique<ThreadedTransport>(std::chrono::milliseconds(kTickPeriodMs));
        },
        [dlg] { dlg->SignalDeviceLost(); });
    const std::size_t inLen = opened.inputLength;
    const std::size_t outLen = opened.outputLength;
    switch (opened.status) {
        case OpenStatus::Opened:
            break;
        case OpenStatus::CannotOpen:
        case OpenStatus::PermissionDenied:
        case OpenStatus::InUse: {
            const std::string why = opened.error.empty() ? N_("unknown error") : opened.error;
            DebugLine("cannot open the shifter at %s: %s\n", m_shifter.Path().c_str(), why.c_str());
            if (opened.status == OpenStatus::PermissionDenied) {
                return notLinked(kPermissionAdvice);
            }
            // Detection goes on; the link forms once the other program lets go.
            if (opened.status == OpenStatus::InUse) {
                return notLinked(why + "; linking as soon as it is free.");
            }
            return notLinked("The shifter is connected but could not be opened (" + why + ").");
        }
        case OpenStatus::ReportsTooShort:
            DebugLine("shifter report lengths too short (input %zu, output %zu bytes)\n", inLen,
                      outLen);
            return notLinked(
                N_("The connected device answers as a shifter but its reports are too short; it "
                   "is not used."));
        case OpenStatus::ReportsTooLong:
            DebugLine("shifter report lengths too long (input %zu, output %zu bytes)\n", inLen,
                      outLen);
            return notLinked(
                N_("The connected device answers as a shifter but describes impossible report "
                   "lengths; it is not used."));
    }
    m_calibrator.Zones().ClearFitted();
    m_shifter.SetLinkProblem({});

    m_ports.controls.EnableRange(0, 9999, true);
    m_calibrator.Steps().ClearTestLines();
    QueueCommand(Command::ProductIdRead);
    // The lever trace of an earlier link shows nothing of this one, and no
    // fit may rest on it.
    m_ppTraceMap.Clear();
    m_calibrator.Zones().ClearZones();
    m_calibrator.SeqTravel().Restart();
    m_ports.timers.KillTimer(kTimerDetect);
    m_ports.timers.SetTimer(kTimerLinkStart, 1000);
    return true;
}

void CZentraGearShiftDlg::DetectDevice() {
    DebugLine("DetectDevice...\n");
    if (m_shifter.Device()) {
        // A link is already open (detection is normally stopped then). Going
        // on would reset the rings under the running threads.
        m_ports.timers.KillTimer(kTimerDetect);
        return;
    }

    // State left by an earlier link.
    m_shifter.SetFound(false);
    m_calibrator.Values().ForgetMeasured();
    m_calibrator.Steps().SetAdjust(false);
    m_calibrator.Sampler().Reset();
    m_calibrator.Intensity().SetGainSettleTime(0);
    m_shifter.SetFirmwareVersion(-1);
    m_calibrator.Values().SetCalib({});
    m_shifter.SetBootPid(0);
    m_calibrator.Steps().SetTestProgress(0);
    // Fine-tune edits belong to the shifter they were made on.
    m_calibrator.TuneEditor().Reset();
    m_storedGains.NewLink();

    if (m_ports.hid) {
        for (const HidDeviceInfo& device :
             m_ports.hid->Enumerate(contract::kVendorId, contract::kProductId)) {
            if (!EnumDevicesCallback(device)) break;
        }
    }

    bool linked = false;
    if (m_shifter.Found() && m_shifter.Device()) {
        linked = OpenLink(*m_ports.hid);
    } else {
        m_shifter.SetLinkProblem({});
    }

    if (!linked) {
        m_calibrator.Steps().Clear();
        DrawStepTiles();
        m_ports.controls.EnableRange(0, 9999, false);
    }
    m_ports.controls.Enable(res::id::kAnalogMode, false);
}

bool CZentraGearShiftDlg::EnumDevicesCallback(const HidDeviceInfo& device) {
    switch (JudgeDevice(device)) {
        case DeviceVerdict::Shifter:
            break;
        case DeviceVerdict::OtherDevice:
            return true;
        case DeviceVerdict::UnusablePath:
            DebugLine("shifter path unusable (%zu characters), ignored\n", device.path.size());
            return true;
    }
    if (!m_shifter.Path().empty() && m_shifter.Path() == device.path) {
        m_shifter.SetDevice(std::make_unique<HidDeviceInfo>(device));
        m_shifter.SetFound(true);
        return false;
    }
    if (!m_shifter.Device()) {
        m_shifter.SetDevice(std::make_unique<HidDeviceInfo>(device));
        m_shifter.SetPath(device.path);
        m_shifter.SetFound(true);
    }
    return true;
}

void CZentraGearShiftDlg::SignalDeviceLost() { m_ports.timers.PostSetTimer(kTimerLostDevice, 50); }

}  // namespace korvex
