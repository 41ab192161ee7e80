#include "session/link_session.h"

#include "i18n/translate.h"
#include "link/link_limits.h"
#include "link/output_queue.h"
#include "link/restore_groups.h"
#include "link/shifter_contract.h"
#include "session/interruption.h"

namespace korvex::session {

namespace {
// Pause between two looks at the input ring while waiting.
constexpr std::uint32_t kPollMs = 2;
// A watch prints what a person does: ten milliseconds is well inside a
// press, and a hundredth of the wake-ups.
constexpr std::uint32_t kWatchPollMs = 10;
}  // namespace

LinkSession::LinkSession(HidHost& host, Clock& clock, Diagnostics* diag, std::uint32_t timeoutMs,
                         ShifterLink::TransportMaker makeTransport)
    : m_host(host),
      m_clock(clock),
      m_diag(diag),
      m_timeoutMs(timeoutMs),
      m_makeTransport(std::move(makeTransport)),
      m_link(clock) {
    m_link.SetListener(
        {[this](Command row, const BuiltCommand&) {
             Line("session: queue " + std::string(CommandRowOf(row).name) + "\n");
         },
         [this](Command row, const BuiltCommand&, QueueResult result) { Queued(row, result); }});
}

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
    m_record = ShifterRecord{};
    m_record.path = path;
    m_error.clear();
    m_permissionDenied = false;
    m_interrupted = false;
    m_groupsQueued = 0;
    m_statusSeen = false;
    m_sequential = false;

    m_lost.store(false, std::memory_order_relaxed);
    const OpenOutcome opened = m_link.Open(
        m_host, path, m_makeTransport, [this] { m_lost.store(true, std::memory_order_release); });
    switch (opened.status) {
        case OpenStatus::Opened:
            break;
        case OpenStatus::PermissionDenied:
            m_permissionDenied = true;
            return Fail(link_limits::kPermissionAdvice);
        case OpenStatus::InUse:
            // Another program's link: its message names the path and the program.
            return Fail(opened.error);
        case OpenStatus::CannotOpen:
            return Fail("cannot open " + path + " (" +
                        (opened.error.empty() ? std::string(N_("unknown error")) : opened.error) +
                        ")");
        case OpenStatus::ReportsTooShort:
        case OpenStatus::ReportsTooLong:
            return Fail("the device at " + path +
                        " answers as a shifter but its report lengths are unusable (input " +
                        std::to_string(opened.inputLength) + ", output " +
                        std::to_string(opened.outputLength) + " bytes)");
    }

    // The product decides the register numbers of everything after this.
    m_answered = 0;
    if (!Queue(Command::ProductIdRead)) return false;
    if (!WaitForReplies(record::kProduct, "product ID")) {
        const std::string why = m_error;
        Close();
        m_error = why;
        return false;
    }
    return true;
}

bool LinkSession::ReadIdentity() {
    m_answered = 0;
    if (!Queue(Command::FirmwareRead) || !Queue(Command::SerialRead)) return false;
    return WaitForReplies(record::kFirmware | record::kSerial,
                          "firmware version and serial number");
}

bool LinkSession::TakeOver() {
    m_answered = 0;
    if (!Queue(Command::H8GainRead) || !Queue(Command::SeqGainRead)) return false;
    if (!Queue(Command::ModeSwitchOn)) return false;
    m_tookOver = true;
    // A status report tells which mode's gain goes back at the end.
    constexpr unsigned kGains = stored::kH8Gain | stored::kSequentialGain;
    return WaitFor([this] { return (m_answered & kGains) == kGains && m_statusSeen; },
                   "stored gains and status");
}

bool LinkSession::ReadStored(StoredSet& out) {
    m_answered = 0;
    for (Command row : {Command::H8GainRead, Command::SeqGainRead, Command::AnalogModeRead,
                        Command::H8CalibrationRead, Command::SeqCalibrationRead}) {
        if (!Queue(row)) return false;
    }
    if (!WaitForReplies(stored::kAll, "stored values")) return false;
    out = m_record.Stored();
    return true;
}

bool LinkSession::WriteStored(const StoredSet& v) {
    const ProductFacts& product = m_record.Product();
    m_groupsQueued = m_groupsConfirmed = 0;
    if (session::InterruptionRequested()) return Interrupt();
    // As after the dialog's stores: what was read before is no longer the
    // shifter's own until it is read again.
    m_record.Forget(stored::kAll);
    // The restore's table: the analog-mode write, closed by the first
    // group's commit, then each group and its commit's pause. Each group is
    // sent whole before the next is queued: an interruption then leaves
    // whole groups, never writes waiting for a commit. (A file whose limits
    // are equal, which would leave the H8 values row out, is refused before
    // this.)
    std::uint64_t failedBefore = FailedWrites();
    if (!Queue(restore::kFirst, {restore::AnalogValue(v.analogModeOn)})) return false;
    for (const restore::Group& group : restore::kGroups) {
        if (m_groupsQueued != 0) {
            if (session::InterruptionRequested()) return Interrupt();
            failedBefore = FailedWrites();
        }
        if (!m_link.QueueGroup(group.steps, restore::ValuesOf(group.part, v), product, {},
                               GroupFailure::Stop)) {
            return false;
        }
        ++m_groupsQueued;
        if (!SendGroup(failedBefore)) return false;
    }
    return true;
}

std::uint64_t LinkSession::FailedWrites() const {
    const LinkTransport* transport = m_link.Transport();
    return transport ? transport->FailedWrites() : 0;
}

bool LinkSession::SendGroup(std::uint64_t failedWrites) {
    if (!WaitForWriter()) return false;
    // The writer counts a failure before its report leaves the ring: with
    // the ring empty, every write of the group has been told.
    // Groups count in order: after one with a lost write nothing is known.
    if (FailedWrites() == failedWrites && m_groupsConfirmed == m_groupsQueued - 1) {
        m_groupsConfirmed = m_groupsQueued;
        return true;
    }
    // A refused write the read-back finds; a device gone is said now.
    if (m_lost.load(std::memory_order_acquire)) return Unplugged();
    return true;
}

void LinkSession::Close() {
    if (!IsOpen()) return;
    const std::string error = m_error;
    // The dialog's close, when this session took the shifter over and it is
    // still there to hear it.
    if (m_tookOver && !m_lost.load(std::memory_order_acquire)) {
        ShifterLink::Farewell farewell{std::nullopt, &m_record.Product()};
        if (m_record.Knows(stored::kH8Gain | stored::kSequentialGain)) {
            farewell.storedGain =
                static_cast<std::uint8_t>(m_sequential ? m_record.sequentialGain : m_record.h8Gain);
            m_record.Forget(stored::kH8Gain | stored::kSequentialGain);
        }
        // Both must have left before the threads stop, and with them what
        // an interrupted write had queued; an interruption does not cut the
        // link's wait for the writer short (a second signal ends the program
        // at once).
        m_link.Close(farewell);
    } else {
        m_link.Close(std::nullopt);
    }
    m_tookOver = false;
    m_link.ReleaseRings();
    m_error = error;
}

bool LinkSession::Queue(Command row, std::initializer_list<int> values) {
    // A failure has been told by the listener.
    return m_link.QueueCommand(row, m_record.Product(), values) == QueueResult::Queued;
}

bool LinkSession::Queued(Command row, QueueResult result) {
    const std::string name(CommandRowOf(row).name);
    switch (result) {
        case QueueResult::Queued:
            return true;
        case QueueResult::NoLink:
            return Fail(N_("no shifter is open"));
        case QueueResult::TooLong:
            return Fail("the shifter's output report is too short for " + name);
        case QueueResult::RingFull:
            return Fail("the shifter takes no commands (" + name + " dropped)");
    }
    return false;
}

void LinkSession::Pump() {
    if (const ShifterLink::InputLoss loss = m_link.TakeInputLoss(); loss.since != 0) {
        Line("session: input ring full: " + std::to_string(loss.since) +
             " input reports dropped (" + std::to_string(loss.total) + " on this link)\n");
    }
    m_link.DrainInput([this](std::span<const std::uint8_t> slot) {
        if (slot[0] == contract::kStatusReportId) {
            m_statusSeen = true;
            m_sequential = (slot[contract::status::kButtonsHigh] & 0x04) != 0;
            if (m_onStatus) {
                m_onStatus(static_cast<std::uint16_t>(slot[contract::status::kButtonsLow] |
                                                      (slot[contract::status::kButtonsHigh] << 8)));
            }
        } else if (slot[0] == contract::kRegisterReplyId) {
            m_answered |= m_record.Take(DecodeRegisterReply(slot.data(), m_record.Product()));
        }
    });
}

bool LinkSession::Unplugged() { return Fail("the shifter at " + m_record.path + " was unplugged"); }

bool LinkSession::Interrupt() {
    m_interrupted = true;
    return Fail(N_("interrupted by a signal; the shifter is handed back as on Close"));
}

bool LinkSession::WaitFor(const std::function<bool()>& done, const std::string& what,
                          bool interruptible) {
    const std::uint32_t start = m_clock.TimeGetTime();
    for (;;) {
        // Before anything else: once asked to stop, no wait counts as done.
        if (interruptible && session::InterruptionRequested()) return Interrupt();
        Pump();
        if (done()) return true;
        if (m_lost.load(std::memory_order_acquire)) return Unplugged();
        if (m_clock.TimeGetTime() - start >= m_timeoutMs) {
            return Fail("the shifter at " + m_record.path + " did not answer in time (" + what +
                        ")");
        }
        m_clock.Sleep(kPollMs);
    }
}

bool LinkSession::WaitForReplies(unsigned parts, const std::string& what) {
    return WaitFor([this, parts] { return (m_answered & parts) == parts; }, what);
}

bool LinkSession::Watch(std::uint32_t ms, const std::function<void(std::uint16_t)>& status,
                        const std::function<void()>& step) {
    m_onStatus = status;
    const std::uint32_t start = m_clock.TimeGetTime();
    bool ok = true;
    for (;;) {
        if (session::InterruptionRequested()) {
            ok = Interrupt();
            break;
        }
        Pump();
        step();
        if (m_lost.load(std::memory_order_acquire)) {
            ok = Fail("the shifter at " + m_record.path + " was unplugged");
            break;
        }
        if (m_clock.TimeGetTime() - start >= ms) break;
        m_clock.Sleep(kWatchPollMs);
    }
    m_onStatus = nullptr;
    return ok;
}

bool LinkSession::WaitForWriter(bool interruptible) {
    return WaitFor([this] { return m_link.Output().Empty(); }, "commands not sent", interruptible);
}

}  // namespace korvex::session
