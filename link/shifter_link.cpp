/*
 * Finds, opens, feeds and closes one device, with two rings between the calling thread and the
 * transport's threads. Opening checks the new device before it touches an earlier link, then
 * resets the rings and starts the transport on them. Commands are built from catalogue rows and
 * reach the output ring through one queueing path, singly or as groups. The transport is given
 * plain pointers to the device and both rings, so whatever replaces or frees one of these stops
 * and joins the transport first.
 */
#include "link/shifter_link.h"

#include "link/link_limits.h"
#include "link/shifter_contract.h"
#include "link/transfer_threads.h"

namespace korvex {

DeviceVerdict JudgeDevice(const HidDeviceInfo& device) {
    // The host enumerates by vendor and product already; another controller
    // that slips through is not ours.
    if (device.vendorId != contract::kVendorId || device.productId != contract::kProductId) {
        return DeviceVerdict::OtherDevice;
    }
    if (device.path.empty() || device.path.size() > link_limits::kMaxDevicePath) {
        return DeviceVerdict::UnusablePath;
    }
    return DeviceVerdict::Shifter;
}

std::vector<HidDeviceInfo> FindShifters(HidHost& host) {
    std::vector<HidDeviceInfo> found;
    for (const HidDeviceInfo& d : host.Enumerate(contract::kVendorId, contract::kProductId)) {
        if (JudgeDevice(d) == DeviceVerdict::Shifter) found.push_back(d);
    }
    return found;
}

// The rings are declared after m_transport and so are destroyed before it; joining here keeps the
// threads from outliving them.
ShifterLink::~ShifterLink() { StopTransport(); }

OpenOutcome ShifterLink::Open(HidHost& host, const std::string& path,
                              const TransportMaker& makeTransport,
                              std::function<void()> onDeviceLost) {
    OpenOutcome out;
    HidOpenResult opened = host.Open(path);
    if (!opened.device) {
        // Permission denied wins when the host reports both reasons.
        out.status = opened.permissionDenied ? OpenStatus::PermissionDenied
                     : opened.inUse          ? OpenStatus::InUse
                                             : OpenStatus::CannotOpen;
        out.error = opened.error;
        return out;
    }
    out.inputLength = opened.device->InputReportLength();
    out.outputLength = opened.device->OutputReportLength();
    // Until the length checks pass, the new device belongs to the local result alone, so an early
    // return leaves the members as they were.
    if (out.inputLength < contract::kMinReportLength ||
        out.outputLength < contract::kMinReportLength) {
        out.status = OpenStatus::ReportsTooShort;
        return out;
    }
    if (out.inputLength > link_limits::kMaxReportLength ||
        out.outputLength > link_limits::kMaxReportLength) {
        out.status = OpenStatus::ReportsTooLong;
        return out;
    }

    // A transport that was never closed must be gone before its rings change.
    StopTransport();
    m_hDevice = std::move(opened.device);
    m_nInputReportLength = out.inputLength;
    m_nOutputReportLength = out.outputLength;
    m_ppInputRing.Reset(out.inputLength);
    m_ppOutputRing.Reset(out.outputLength);
    // Reset put the ring's overflow count back to 0; an older, larger value here would make the
    // unsigned difference in TakeInputLoss wrap.
    m_nReportedOverflows = 0;
    // An empty maker and a maker that returns null both lead to the threaded transport.
    m_transport = makeTransport ? makeTransport() : nullptr;
    if (!m_transport) m_transport = std::make_unique<ThreadedTransport>();
    m_transport->Start({m_hDevice.get(), &m_ppInputRing, &m_ppOutputRing, std::move(onDeviceLost)});
    out.status = OpenStatus::Opened;
    return out;
}

void ShifterLink::OpenRingsOnly(std::size_t inputLength, std::size_t outputLength) {
    StopTransport();
    m_hDevice.reset();
    m_nInputReportLength = inputLength;
    m_nOutputReportLength = outputLength;
    m_ppInputRing.Reset(inputLength);
    m_ppOutputRing.Reset(outputLength);
    m_nReportedOverflows = 0;
}

QueueResult ShifterLink::QueueReport(std::uint8_t reportClass,
                                     std::span<const std::uint8_t> operands) {
    return PushOutputReport(m_ppOutputRing, m_nOutputReportLength, m_clock, reportClass, operands);
}

QueueResult ShifterLink::QueueCommand(Command row, const ProductFacts& product,
                                      std::initializer_list<int> values) {
    return QueueCommand(row, product, std::span<const int>(values.begin(), values.size()));
}

QueueResult ShifterLink::QueueCommand(Command row, const ProductFacts& product,
                                      std::span<const int> values) {
    const BuiltCommand built = BuildCommand(row, product, values);
    // Runs even when the ring then refuses the report; the outcome is told only to queued.
    if (m_listener.building) m_listener.building(row, built);
    const QueueResult result = QueueReport(built.reportClass, built.Operands());
    if (m_listener.queued) m_listener.queued(row, built, result);
    return result;
}

bool ShifterLink::QueueGroup(std::span<const StoreStep> group, const StoreValues& v,
                             const ProductFacts& product,
                             const std::function<void(Command)>& afterRow, GroupFailure onFailure) {
    bool all = true;
    for (const StoreStep& step : group) {
        // Tested before the row is looked at: a pause step carries Commit as its row and would
        // otherwise send a commit.
        if (step.pauseMs != 0) {
            m_clock.Sleep(step.pauseMs);
            continue;
        }
        QueueResult result = QueueResult::Queued;
        switch (CommandRowOf(step.row).source) {
            case ValueSource::CurrentGain:
                result = QueueCommand(step.row, product, {v.gain});
                break;
            case ValueSource::CalibDeviceOrder:
                // A skipped row is not a failure: it leaves the result alone, gets no afterRow
                // call, and the group's later rows still go out.
                if (!StoresH8Values(v.calib)) continue;
                result = QueueCommand(step.row, product, std::span<const int>(v.calib));
                break;
            case ValueSource::SeqBoundaries:
                result = QueueCommand(step.row, product, std::span<const int>(v.seqBound));
                break;
            default:
                result = QueueCommand(step.row, product);
                break;
        }
        // One failure keeps the result false for the rest of the group. With Stop the group ends
        // before afterRow; with GoOn afterRow runs for the failed row too.
        all = all && result == QueueResult::Queued;
        if (!all && onFailure == GroupFailure::Stop) return false;
        if (afterRow) afterRow(step.row);
    }
    return all;
}

// The limit is rounded up to whole pauses: 1000 ms is at most 500 pauses of 2 ms, and 5 ms would
// be 3. A limit of 0 only looks at the ring.
bool ShifterLink::AwaitWriter(std::uint32_t maxMs) {
    // Without a transport nobody sends: there is nothing to wait for. Counted
    // in pauses, not read from the clock, so a writer that is done already
    // costs no clock call at all.
    for (std::uint32_t waited = 0;
         m_transport && m_ppOutputRing.Allocated() && !m_ppOutputRing.Empty() && waited < maxMs;
         waited += kWriterPollMs) {
        m_clock.Sleep(kWriterPollMs);
    }
    // Looks at the ring again, so a writer that finished during the last pause still counts as
    // done.
    return !m_transport || !m_ppOutputRing.Allocated() || m_ppOutputRing.Empty();
}

// farewell->product must not be null. Without a farewell nothing is queued and no pause is made.
void ShifterLink::Close(std::optional<Farewell> farewell) {
    if (farewell) {
        // The pauses give the writer time to send both before it is stopped;
        // a writer held up longer by the device still gets to send them.
        if (farewell->storedGain) {
            QueueCommand(Command::LiveGainRestore, *farewell->product, {*farewell->storedGain});
        }
        // Also made when no gain was given, so a farewell takes at least 150 ms.
        m_clock.Sleep(kRestorePauseMs);
        QueueCommand(Command::ModeSwitchOff, *farewell->product);
        m_clock.Sleep(kModeOffPauseMs);
        // The result is not used: the link closes even if reports are still waiting.
        AwaitWriter(kWriterWaitMs);
    }
    // Both threads must have ended before the device goes and before anyone
    // may reset or free the rings.
    StopTransport();
    m_hDevice.reset();
}

void ShifterLink::ReleaseRings() {
    StopTransport();
    // After this Allocated is false: queueing answers NoLink and DrainInput takes nothing.
    m_ppInputRing.Release();
    m_ppOutputRing.Release();
}

// Does nothing without a transport, so callers need not check. The stop request must come before
// Join, which waits for the threads to end, and the object goes only after both.
void ShifterLink::StopTransport() {
    if (!m_transport) return;
    m_transport->RequestStop();
    m_transport->Join();
    m_transport.reset();
}

}  // namespace korvex
