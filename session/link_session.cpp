#include "session/link_session.h"

#include "link/link_limits.h"
#include "link/output_queue.h"
#include "link/shifter_contract.h"
#include "session/interruption.h"

namespace korvex::session {

namespace {
// Pause between two looks at the input ring while waiting.
constexpr std::uint32_t kPollMs = 2;
// Between the gain restore and the mode switch off, as the dialog leaves it.
constexpr std::uint32_t kRestorePauseMs = 50;
}  // namespace

std::vector<HidDeviceInfo> FindShifters(HidHost& host) {
    std::vector<HidDeviceInfo> found;
    for (const HidDeviceInfo& d : host.Enumerate(contract::kVendorId, contract::kProductId)) {
        if (d.vendorId != contract::kVendorId || d.productId != contract::kProductId) continue;
        if (d.path.empty() || d.path.size() > link_limits::kMaxDevicePath) continue;
        found.push_back(d);
    }
    return found;
}

LinkSession::LinkSession(HidHost& host, Clock& clock, Diagnostics* diag, std::uint32_t timeoutMs)
    : m_host(host), m_clock(clock), m_diag(diag), m_timeoutMs(timeoutMs) {}

LinkSession::~LinkSession() { Close(); }

bool LinkSession::Fail(std::string message) {
    m_error = std::move(message);
    Line("session: " + m_error + "\n");
    return false;
}

void LinkSession::Line(const std::string& text) {
    if (m_diag) m_diag->OutputDebugString(text);
}

bool LinkSession::Open(const std::string& path) {
    Close();
    m_identity = ShifterIdentity{};
    m_identity.path = path;
    m_error.clear();
    m_permissionDenied = false;
    m_interrupted = false;
    m_groupsQueued = 0;
    m_statusSeen = false;
    m_sequential = false;
    m_gainsKnown = false;

    HidOpenResult opened = m_host.Open(path);
    if (!opened.device) {
        m_permissionDenied = opened.permissionDenied;
        if (opened.permissionDenied) return Fail(link_limits::kPermissionAdvice);
        // Another program's link: its message names the path and the program.
        if (opened.inUse) return Fail(opened.error);
        return Fail("cannot open " + path + " (" +
                    (opened.error.empty() ? std::string("unknown error") : opened.error) + ")");
    }
    const std::size_t inLen = opened.device->InputReportLength();
    const std::size_t outLen = opened.device->OutputReportLength();
    if (inLen < contract::kMinReportLength || outLen < contract::kMinReportLength ||
        inLen > link_limits::kMaxReportLength || outLen > link_limits::kMaxReportLength) {
        return Fail("the device at " + path +
                    " answers as a shifter but its report lengths are unusable (input " +
                    std::to_string(inLen) + ", output " + std::to_string(outLen) + " bytes)");
    }

    m_device = std::move(opened.device);
    m_outputLength = outLen;
    m_input.Reset(inLen);
    m_output.Reset(outLen);
    m_lost.store(false, std::memory_order_relaxed);
    m_transport.StartOn({m_device.get(), &m_input, &m_output,
                         [this] { m_lost.store(true, std::memory_order_release); }});

    // The product decides the register numbers of everything after this.
    m_gotProductId = false;
    if (!Queue(Command::ProductIdRead)) return false;
    if (!WaitFor([this] { return m_gotProductId; }, "product ID")) {
        const std::string why = m_error;
        Close();
        m_error = why;
        return false;
    }
    return true;
}

bool LinkSession::ReadIdentity() {
    m_gotFirmware = m_gotSerial = false;
    if (!Queue(Command::FirmwareRead) || !Queue(Command::SerialRead)) return false;
    return WaitFor([this] { return m_gotFirmware && m_gotSerial; },
                   "firmware version and serial number");
}

bool LinkSession::TakeOver() {
    m_gotH8Gain = m_gotSeqGain = false;
    if (!Queue(Command::H8GainRead) || !Queue(Command::SeqGainRead)) return false;
    if (!Queue(Command::ModeSwitchOn)) return false;
    m_tookOver = true;
    // A status report tells which mode's gain goes back at the end.
    return WaitFor([this] { return m_gotH8Gain && m_gotSeqGain && m_statusSeen; },
                   "stored gains and status");
}

bool LinkSession::ReadStored(StoredSet& out) {
    m_gotH8Gain = m_gotSeqGain = m_gotAnalog = m_gotH8Block = m_gotSeqBlock = false;
    for (Command row : {Command::H8GainRead, Command::SeqGainRead, Command::AnalogModeRead,
                        Command::H8CalibrationRead, Command::SeqCalibrationRead}) {
        if (!Queue(row)) return false;
    }
    if (!WaitFor(
            [this] {
                return m_gotH8Gain && m_gotSeqGain && m_gotAnalog && m_gotH8Block && m_gotSeqBlock;
            },
            "stored values")) {
        return false;
    }
    out = m_stored;
    return true;
}

bool LinkSession::WriteStored(const StoredSet& v) {
    const auto& h = v.h8;
    m_groupsQueued = 0;
    if (session::InterruptionRequested()) return Interrupt();
    // As after the dialog's stores: the gains read before are no longer the
    // shifter's own until they are read again.
    m_gainsKnown = false;
    // The analog-mode write is closed by the first group's commit. Each group
    // is sent whole before the next is queued: an interruption then leaves
    // whole groups, never writes waiting for a commit.
    if (!(Queue(Command::AnalogModeWrite, {v.analogModeOn ? 0 : 1}) &&
          Queue(Command::H8GainStore, {v.h8Gain}) && Queue(Command::H8RegisterQ) &&
          Queue(Command::H8CalibrationWrite, {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]}) &&
          Queue(Command::Commit))) {
        return false;
    }
    m_groupsQueued = 1;
    if (!WaitForWriter()) return false;
    if (session::InterruptionRequested()) return Interrupt();
    if (!(Queue(Command::SeqGainStore, {v.sequentialGain}) && Queue(Command::SeqRegisterI) &&
          Queue(Command::SeqBoundariesWrite, {v.sequential[0], v.sequential[1]}) &&
          Queue(Command::Commit))) {
        return false;
    }
    m_groupsQueued = 2;
    return WaitForWriter();
}

void LinkSession::Close() {
    if (!m_device) return;
    const std::string error = m_error;
    if (m_tookOver && !m_lost.load(std::memory_order_acquire)) {
        if (m_gainsKnown) {
            Queue(Command::LiveGainRestore,
                  {m_sequential ? m_stored.sequentialGain : m_stored.h8Gain});
            m_gainsKnown = false;
        }
        m_clock.Sleep(kRestorePauseMs);
        Queue(Command::ModeSwitchOff);
        // Both must have left before the threads stop, and with them what
        // an interrupted write had queued; an interruption does not cut
        // this wait short (a second signal ends the program at once).
        WaitForWriter(false);
    }
    m_tookOver = false;
    m_transport.RequestStop();
    m_transport.Join();
    m_device.reset();
    m_input.Release();
    m_output.Release();
    m_error = error;
}

bool LinkSession::Queue(Command row, std::initializer_list<int> values) {
    const BuiltCommand built = BuildCommand(row, m_identity.Alternative(), values);
    const CommandRow& info = CommandRowOf(row);
    Line("session: queue " + std::string(info.name) + "\n");
    switch (
        PushOutputReport(m_output, m_outputLength, m_clock, built.reportClass, built.Operands())) {
        case QueueResult::Queued:
            return true;
        case QueueResult::NoLink:
            return Fail("no shifter is open");
        case QueueResult::TooLong:
            return Fail("the shifter's output report is too short for " + std::string(info.name));
        case QueueResult::RingFull:
            return Fail("the shifter takes no commands (" + std::string(info.name) + " dropped)");
    }
    return false;
}

void LinkSession::Pump() {
    while (m_input.Allocated() && !m_input.Empty()) {
        const auto slot = m_input.ConsumerSlot();
        if (slot[0] == contract::kStatusReportId) {
            m_statusSeen = true;
            m_sequential = (slot[contract::status::kButtonsHigh] & 0x04) != 0;
        } else if (slot[0] == contract::kRegisterReplyId) {
            Take(DecodeRegisterReply(slot.data(), m_identity.Alternative()));
        }
        m_input.AdvanceRead();
    }
}

void LinkSession::Take(const RegisterReply& r) {
    switch (r.kind) {
        case ReplyKind::ProductId:
            m_identity.productId = static_cast<std::uint16_t>(r.value);
            m_gotProductId = true;
            break;
        case ReplyKind::Firmware:
            m_identity.firmware = static_cast<int>(r.value);
            m_gotFirmware = true;
            break;
        case ReplyKind::Serial:
            m_identity.serial = r.value;
            m_gotSerial = true;
            break;
        case ReplyKind::AnalogMode:
            m_stored.analogModeOn = r.value == 0;
            m_gotAnalog = true;
            break;
        case ReplyKind::H8Gain:
            m_stored.h8Gain = static_cast<int>(r.value);
            m_gotH8Gain = true;
            m_gainsKnown = m_gotH8Gain && m_gotSeqGain;
            break;
        case ReplyKind::SeqGain:
            m_stored.sequentialGain = static_cast<int>(r.value);
            m_gotSeqGain = true;
            m_gainsKnown = m_gotH8Gain && m_gotSeqGain;
            break;
        case ReplyKind::H8Calibration:
            for (std::size_t i = 0; i < m_stored.h8.size(); ++i) m_stored.h8[i] = r.bytes[i];
            m_gotH8Block = true;
            break;
        case ReplyKind::SeqCalibration:
            m_stored.sequential = {r.bytes[0], r.bytes[1]};
            m_gotSeqBlock = true;
            break;
        case ReplyKind::Unknown:
            break;
    }
}

bool LinkSession::Interrupt() {
    m_interrupted = true;
    return Fail("interrupted by a signal; the shifter is handed back as on Close");
}

bool LinkSession::WaitFor(const std::function<bool()>& done, const std::string& what,
                          bool interruptible) {
    const std::uint32_t start = m_clock.TimeGetTime();
    for (;;) {
        // Before anything else: once asked to stop, no wait counts as done.
        if (interruptible && session::InterruptionRequested()) return Interrupt();
        Pump();
        if (done()) return true;
        if (m_lost.load(std::memory_order_acquire)) {
            return Fail("the shifter at " + m_identity.path + " was unplugged");
        }
        if (m_clock.TimeGetTime() - start >= m_timeoutMs) {
            return Fail("the shifter at " + m_identity.path + " did not answer in time (" + what +
                        ")");
        }
        m_clock.Sleep(kPollMs);
    }
}

bool LinkSession::WaitForWriter(bool interruptible) {
    return WaitFor([this] { return m_output.Empty(); }, "commands not sent", interruptible);
}

}  // namespace korvex::session
