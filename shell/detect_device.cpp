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

namespace {

using link_limits::kPermissionAdvice;

// Opens the found device and starts the link; false when it cannot be linked.
bool OpenLink(CZentraGearShiftDlg& d) {
    d.m_ports.controls.Enable(res::id::kReadRegisters, true);

    // Any reason not to link counts as "not found": the device object goes,
    // and timer 2 keeps searching.
    auto notLinked = [&d](std::string problem) {
        d.m_strLinkProblem = std::move(problem);
        d.m_pDevice.reset();
        d.m_bDeviceFound = false;
        return false;
    };

    CZentraGearShiftDlg* dlg = &d;
    const DialogPorts& ports = d.m_ports;
    const OpenOutcome opened = d.m_link.Open(
        *d.m_pDirectInput, d.m_szDevicePath,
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
            d.DebugLine("cannot open the shifter at %s: %s\n", d.m_szDevicePath.c_str(),
                        why.c_str());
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
            d.DebugLine("shifter report lengths too short (input %zu, output %zu bytes)\n", inLen,
                        outLen);
            return notLinked(
                N_("The connected device answers as a shifter but its reports are too short; it "
                   "is not used."));
        case OpenStatus::ReportsTooLong:
            d.DebugLine("shifter report lengths too long (input %zu, output %zu bytes)\n", inLen,
                        outLen);
            return notLinked(
                N_("The connected device answers as a shifter but describes impossible report "
                   "lengths; it is not used."));
    }
    d.m_zoneFit.ClearFitted();
    d.m_strLinkProblem.clear();

    d.m_ports.controls.EnableRange(0, 9999, true);
    d.m_nTestLine.fill(0);
    d.QueueCommand(Command::ProductIdRead);
    // The lever trace of an earlier link shows nothing of this one, and no
    // fit may rest on it.
    d.m_ppTraceMap.Clear();
    d.m_zoneFit.ClearZones();
    d.m_seqTravel.Restart();
    d.m_ports.timers.KillTimer(kTimerDetect);
    d.m_ports.timers.SetTimer(kTimerLinkStart, 1000);
    return true;
}

}  // namespace

void CZentraGearShiftDlg::DetectDevice() {
    DebugLine("DetectDevice...\n");
    if (m_pDevice) {
        // A link is already open (detection is normally stopped then). Going
        // on would reset the rings under the running threads.
        m_ports.timers.KillTimer(kTimerDetect);
        return;
    }

    // State left by an earlier link.
    m_bDeviceFound = false;
    m_nTune[0] = 0;
    m_nSeqBound[0] = 0;
    m_bAdjust = false;
    m_sampler.Reset();
    m_dwGainSettleTime = 0;
    m_nFirmwareVersion = -1;
    m_nCalib.fill(0);
    m_wBootPID = 0;
    m_nTestProgress = 0;
    // Fine-tune edits belong to the shifter they were made on.
    m_tuneEditor.Reset();
    m_bH8GainRegRead = false;
    m_bSeqGainRegRead = false;
    m_nPendingIntensity = -1;
    m_bRestoreAwaitsH8 = false;
    m_bRestoreAwaitsSeq = false;

    if (m_pDirectInput) {
        for (const HidDeviceInfo& device :
             m_pDirectInput->Enumerate(contract::kVendorId, contract::kProductId)) {
            if (!EnumDevicesCallback(device)) break;
        }
    }

    bool linked = false;
    if (m_bDeviceFound && m_pDevice) {
        linked = OpenLink(*this);
    } else {
        m_strLinkProblem.clear();
    }

    if (!linked) {
        m_dwStepStates = 0;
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
    if (!m_szDevicePath.empty() && m_szDevicePath == device.path) {
        m_pDevice = std::make_unique<HidDeviceInfo>(device);
        m_bDeviceFound = true;
        return false;
    }
    if (!m_pDevice) {
        m_pDevice = std::make_unique<HidDeviceInfo>(device);
        m_szDevicePath = device.path;
        m_bDeviceFound = true;
    }
    return true;
}

void CZentraGearShiftDlg::SignalDeviceLost() { m_ports.timers.PostSetTimer(kTimerLostDevice, 50); }

}  // namespace korvex
