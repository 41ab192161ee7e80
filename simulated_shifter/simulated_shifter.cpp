#include "simulated_shifter/simulated_shifter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <random>
#include <span>

#include "link/shifter_contract.h"
#include "simulated_shifter/gain_scale.h"
#include "simulated_shifter/gate_rule.h"
#include "simulated_shifter/lever_path.h"
#include "simulated_shifter/register_memory.h"

namespace korvex::sim {
namespace {

namespace cls = contract::cls;
namespace st = contract::status;

// Overdue status reports kept for a reader that fell behind, like the
// kernel's queue of a HID device; older ones are lost.
constexpr std::uint32_t kStatusBacklog = 64;
// The jitter stays a jitter, whatever a config asks for.
constexpr int kMaxNoise = 32;
// NextEventTime when nothing is scheduled: as far ahead as a wrapping clock
// can say.
constexpr std::uint32_t kNothingScheduled = 0x7FFFFFFF;

// The signed difference keeps this right across the clock's wrap: with now 5 and due 0xFFFFFFFE
// the difference is 7, so it is reached; with due 10 it is -5, so it is not. Holds while the two
// lie less than 2^31 ms apart.
bool Reached(std::uint32_t now, std::uint32_t due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

// Clamped before the cast, so 260 becomes 255 instead of wrapping to 4.
std::uint8_t ClampAxis(long v) { return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L)); }

double ClampPosition(double v) { return std::clamp(v, 0.0, 255.0); }

// Cuts a longer report and pads a shorter one with zeros, so the result has exactly the wanted
// length.
std::vector<std::uint8_t> Sized(std::span<const std::uint8_t> report, std::size_t length) {
    std::vector<std::uint8_t> out(length, 0);
    std::copy_n(report.begin(), std::min(length, report.size()), out.begin());
    return out;
}

// The bytes stay in the recording, which the shifter keeps while it plays.
struct TimedBytes {
    std::uint32_t ms;  // since the link opened, or after the request
    std::span<const std::uint8_t> bytes;
};

// One recorded link, sorted for playing: the input reports that come at
// their own times (shared with the copy a link uses up: they are most of the
// recording), and the register replies by the register asked.
struct ReplayPlan {
    const recording::RecordedLink* link = nullptr;
    std::shared_ptr<const std::vector<bool>> scheduled;  // by the link's report index
    std::map<std::uint8_t, std::deque<TimedBytes>> replies;
};

// Rounds down to whole milliseconds and caps the result at the largest step ahead that Reached can
// still tell from the past.
std::uint32_t Millis(std::uint64_t micros) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(micros / 1000, 0x7FFFFFFF));
}

ReplayPlan PlanLink(const recording::RecordedLink& link) {
    struct Asked {
        std::uint8_t reg;
        std::uint32_t ms;
    };
    ReplayPlan plan;
    plan.link = &link;
    auto scheduled = std::make_shared<std::vector<bool>>(link.reports.size());
    std::deque<Asked> asked;  // register reads not yet answered, oldest first
    for (std::size_t i = 0; i < link.reports.size(); ++i) {
        const auto& r = link.reports[i];
        if (r.bytes.empty()) continue;  // the reader refuses them; a hand-made recording may not
        const std::uint32_t ms = Millis(r.micros);
        if (r.output) {
            if (r.bytes.size() >= 3 && r.bytes[0] == contract::kOutputReportId &&
                r.bytes[1] == cls::kRegisterRead) {
                asked.push_back({r.bytes[2], ms});
            }
            continue;
        }
        if (r.bytes[0] != contract::kRegisterReplyId || asked.empty()) {
            (*scheduled)[i] = true;
            continue;
        }
        // A reply answers the oldest read of its register (reply code =
        // register + 8), else the oldest read: a read the shifter never
        // answered must not shift every later reply.
        auto it = asked.begin();
        if (r.bytes.size() > static_cast<std::size_t>(contract::reply::kCode)) {
            const auto code = r.bytes[contract::reply::kCode];
            const auto match = std::find_if(asked.begin(), asked.end(), [code](const Asked& a) {
                return static_cast<std::uint8_t>(a.reg + 8) == code;
            });
            if (match != asked.end()) it = match;
        }
        plan.replies[it->reg].push_back({ms - it->ms, r.bytes.Span()});
        asked.erase(it);
    }
    plan.scheduled = std::move(scheduled);
    return plan;
}

// The first report at or after i that comes at its own time.
std::size_t NextScheduled(const ReplayPlan& plan, std::size_t i) {
    const auto& scheduled = *plan.scheduled;
    while (i < scheduled.size() && !scheduled[i]) ++i;
    return i;
}

}  // namespace

std::map<std::string, LeverPoint> DefaultGates() {
    // Odd row at X 200, even row at X 56, neutral lane at X 128; every centre
    // lies well inside its region of the default stored calibration.
    return {
        {"1", {200, 190}}, {"3", {200, 140}}, {"5", {200, 90}}, {"7", {200, 40}},
        {"2", {56, 190}},  {"4", {56, 140}},  {"6", {56, 90}},  {"R", {56, 40}},
        {"N", {128, 115}}, {"-", {128, 200}}, {"+", {128, 56}},
    };
}

// In sequential mode the lever rests halfway between the two shift gates: with the default gates Y
// is (200 + 56) / 2 = 128 instead of neutral's 115. The map must hold N, - and +, as at() throws
// on a missing name.
LeverPoint RestPosition(const std::map<std::string, LeverPoint>& gates, bool sequential) {
    const LeverPoint neutral = gates.at("N");
    if (!sequential) return neutral;
    return {neutral.x, (gates.at("-").y + gates.at("+").y) / 2};
}

ShifterConfig AlternativeProductConfig() {
    ShifterConfig config;
    config.alternative = true;
    config.gain = kAlternativeUnityValue;
    config.storedH8Gain = kAlternativeUnityValue;
    config.storedSequentialGain = kAlternativeUnityValue;
    return config;
}

struct SimulatedShifter::State {
    State(const ShifterConfig& config, std::uint32_t now)
        : memory(config),
          lever(RestPosition(config.gates, config.sequentialMode)),
          sequential(config.sequentialMode),
          liveCode(config.gain),
          liveSequential(config.gain),
          liveH8(config.gain),
          inputLength(config.inputReportLength),
          outputLength(config.outputReportLength),
          noise(std::clamp(config.noise, 0, kMaxNoise)),
          periodMs(config.reportIntervalMs != 0 ? config.reportIntervalMs : 1000),
          periodReports(config.reportIntervalMs != 0
                            ? 1
                            : std::clamp<std::uint32_t>(config.reportRateHz, 1, kMaxReportRateHz)),
          rng(config.seed),
          statusStart(now),
          nextStatus(now),
          lookedAt(now) {}

    // When the n-th status report of the link falls due.
    std::uint32_t StatusDue(std::uint64_t n) const {
        // Worked out from the start of the link instead of adding up rounded periods, so the rate
        // does not drift: at 60 Hz reports fall at 0, 16, 33 and 50 ms, and report 60 at exactly
        // 1000. The product is formed in 64 bits and then wraps like the clock.
        return statusStart + static_cast<std::uint32_t>(n * periodMs / periodReports);
    }

    struct PendingReply {
        std::uint32_t due;
        std::vector<std::uint8_t> bytes;
    };

    RegisterMemory memory;
    LeverPath lever;
    bool sequential;
    // Turning the switch on is just noted; turning it off brings back the stored gain.
    bool modeSwitchOn = false;
    std::uint8_t liveCode;        // main product
    std::uint8_t liveSequential;  // alternative product, per mode
    std::uint8_t liveH8;
    // Applies to reads that arrive while it is set; replies already queued still go out.
    bool dropReplies = false;
    // For replies made from the registers; recorded ones keep their recorded delay.
    std::uint32_t replyDelay = 0;
    std::size_t inputLength;
    std::size_t outputLength;
    int noise;
    // Status reports come periodReports every periodMs ms.
    std::uint64_t periodMs;
    std::uint64_t periodReports;
    std::mt19937 rng;
    // Strictly first in, first out: a reply due later holds back those behind it. If the delay
    // drops from 50 ms to 0 between two reads, the second reply still waits for the first.
    std::deque<PendingReply> replies;
    bool linked = false;
    std::uint32_t statusStart;      // when the link opened
    std::uint64_t statusIndex = 0;  // of the next status report
    std::uint32_t nextStatus;       // StatusDue(statusIndex)
    StatusReportCount statusCount;
    std::vector<ReceivedReport> received;
    std::function<void(const ReceivedReport&)> onReceived;
    std::function<void(std::uint32_t, const StoredValues&)> onCommit;
    std::condition_variable wake;
    // Raised under the mutex whenever a waiting reader should look again: a reply queued, the link
    // dropped, or Wake.
    std::uint64_t wakeCount = 0;

    // Replay: one plan per recorded link, the one of the link now open.
    std::shared_ptr<const recording::Recording> recording;  // what the plans point into
    // Replay: one plan per recorded link, the one of the link now open.
    std::vector<ReplayPlan> plans;
    // Index of the plan for the next link; goes on counting past the last plan.
    std::size_t linksOpened = 0;
    std::optional<ReplayPlan> replay;  // the open link's, being used up
    std::size_t replayNext = 0;        // next scheduled report
    std::uint32_t replayStart = 0;     // when the link opened

    // What a status report holds but its jitter and buttons, for the lever
    // at one place: made again only when the place, the gain, the mode or
    // the stored values change, so a still lever's reports share it.
    struct StatusBase {
        bool valid = false;
        double px = 0.0, py = 0.0;  // the lever, in 100 % units
        std::uint8_t gain = 0;
        bool sequential = false;
        std::uint64_t storedVersion = 0;
        long x = 0, y = 0;  // scaled, before the jitter
        std::uint8_t rawX = 0, rawY = 0;
        std::array<std::uint8_t, 8> h8{};
        std::array<std::uint8_t, 2> sequentialBounds{};

        bool Holds(LeverPoint p, std::uint8_t g, bool seq, std::uint64_t version) const {
            return valid && px == p.x && py == p.y && gain == g && sequential == seq &&
                   storedVersion == version;
        }
    };

    // Where the report TakeDue handed out lives until the next call.
    std::vector<std::uint8_t> takenReply;
    Reply status{};
    AxisScaling axisScaling;
    StatusBase base;
    // The clock at the last look that read it: a queued take goes by it.
    std::uint32_t lookedAt;
};

namespace {

// Config entries replace or add to the defaults. The result has every default name, which the at()
// lookups of N, - and + depend on.
ShifterConfig WithDefaultGates(ShifterConfig config) {
    auto gates = DefaultGates();
    for (const auto& [name, at] : config.gates) gates[name] = at;
    config.gates = std::move(gates);
    return config;
}

}  // namespace

SimulatedShifter::SimulatedShifter(const ShifterConfig& config, Clock& clock)
    : m_config(WithDefaultGates(config)),
      m_clock(clock),
      m_state(std::make_unique<State>(m_config, clock.TimeGetTime())) {}

SimulatedShifter::~SimulatedShifter() = default;

// ---- the lever and the switch ---------------------------------------------

bool SimulatedShifter::MoveLeverToGate(const std::string& gate, std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    const auto target = GatePositionLocked(gate);
    if (!target) return false;
    const double laneX = m_config.gates.at("N").x;
    const std::uint32_t now = m_clock.TimeGetTime();
    // Position and start use the same time, so a move ordered in the middle of another sets off
    // from where the lever is at that moment.
    const auto route = GateRoute(m_state->lever.At(now), *target, laneX);
    m_state->lever.Start(now, route, ms);
    return true;
}

std::optional<LeverPoint> SimulatedShifter::GatePosition(const std::string& gate) {
    std::lock_guard lock(m_mutex);
    return GatePositionLocked(gate);
}

std::optional<LeverPoint> SimulatedShifter::GatePositionLocked(const std::string& gate) const {
    // Neutral is the one gate whose place depends on the mode; the others come from the config as
    // they are.
    if (gate == "N") return RestPosition(m_config.gates, m_state->sequential);
    const auto it = m_config.gates.find(gate);
    if (it == m_config.gates.end()) return std::nullopt;
    return it->second;
}

void SimulatedShifter::MoveLeverTo(LeverPoint target, std::uint32_t ms) {
    // Checked before clamping, because std::clamp lets NaN through. An infinite target is ignored
    // too, not taken to the edge.
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) return;
    const LeverPoint to{ClampPosition(target.x), ClampPosition(target.y)};
    std::lock_guard lock(m_mutex);
    m_state->lever.Start(m_clock.TimeGetTime(), {to}, ms);
}

void SimulatedShifter::SetSequentialMode(bool sequential) {
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock.TimeGetTime();
    // The old mode's rest position must be read before the mode changes, or a resting lever would
    // be compared with the wrong point. A lever in motion or held elsewhere is left alone.
    const LeverPoint from = RestPosition(m_config.gates, m_state->sequential);
    const LeverPoint at = m_state->lever.At(now);
    m_state->sequential = sequential;
    // A lever resting in neutral settles where the new mode's spring holds it.
    if (!m_state->lever.Moving(now) && at.x == from.x && at.y == from.y) {
        m_state->lever.Start(now, {RestPosition(m_config.gates, sequential)}, 0);
    }
}

bool SimulatedShifter::SequentialMode() {
    std::lock_guard lock(m_mutex);
    return m_state->sequential;
}

LeverPoint SimulatedShifter::LeverPosition() {
    std::lock_guard lock(m_mutex);
    return m_state->lever.At(m_clock.TimeGetTime());
}

SimulatedShifter::Joystick SimulatedShifter::JoystickNow() {
    std::lock_guard lock(m_mutex);
    State& s = *m_state;
    const LeverPoint p = s.lever.At(m_clock.TimeGetTime());
    const std::uint8_t gain = GainByteLocked();
    const double percent =
        m_config.alternative ? AlternativeGainPercent(gain) : MainGainPercent(gain).value_or(100.0);
    Joystick j;
    j.x = ClampAxis(ScaleAxis(p.x, percent));
    j.y = ClampAxis(ScaleAxis(p.y, percent));
    const StoredValues stored = s.memory.StoredSet();
    j.gates = static_cast<std::uint16_t>(
        GateButtons(j.x, j.y, stored.h8, stored.sequential, s.sequential) & contract::kGateBits);
    return j;
}

// ---- faults ------------------------------------------------------------------

void SimulatedShifter::SetDropReplies(bool drop) {
    std::lock_guard lock(m_mutex);
    m_state->dropReplies = drop;
}

void SimulatedShifter::SetReplyDelay(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    m_state->replyDelay = ms;
}

void SimulatedShifter::SetReportLengths(std::size_t input, std::size_t output) {
    std::lock_guard lock(m_mutex);
    m_state->inputLength = input;
    m_state->outputLength = output;
}

std::size_t SimulatedShifter::InputReportLength() {
    std::lock_guard lock(m_mutex);
    return m_state->inputLength;
}

std::size_t SimulatedShifter::OutputReportLength() {
    std::lock_guard lock(m_mutex);
    return m_state->outputLength;
}

// ---- replay --------------------------------------------------------------------

void SimulatedShifter::SetReplay(std::shared_ptr<const recording::Recording> recording) {
    std::vector<ReplayPlan> plans;
    if (recording) {
        for (const auto& link : recording->links) plans.push_back(PlanLink(link));
    }
    std::lock_guard lock(m_mutex);
    m_state->plans = std::move(plans);
    m_state->recording = std::move(recording);
    m_state->linksOpened = 0;
}

// ---- device side ---------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> SimulatedShifter::TakeDueReport() {
    std::lock_guard lock(m_mutex);
    const auto due = TakeDueLocked(false);
    if (!due) return std::nullopt;
    return Sized(*due, m_state->inputLength);
}

std::optional<std::size_t> SimulatedShifter::TakeDueReport(std::span<std::uint8_t> out) {
    return TakeInto(out, false);
}

std::optional<std::size_t> SimulatedShifter::TakeQueuedReport(std::span<std::uint8_t> out) {
    return TakeInto(out, true);
}

std::optional<std::size_t> SimulatedShifter::TakeInto(std::span<std::uint8_t> out, bool queued) {
    std::lock_guard lock(m_mutex);
    const auto due = TakeDueLocked(queued);
    if (!due) return std::nullopt;
    // As Sized(*due, inputLength), then cut or padded to out's size.
    const std::size_t n = std::min({due->size(), m_state->inputLength, out.size()});
    std::copy_n(due->begin(), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::uint8_t{0});
    return out.size();
}

std::optional<std::span<const std::uint8_t>> SimulatedShifter::TakeDueLocked(bool queued) {
    State& s = *m_state;
    // A waiting reply is judged on the clock: one queued since the last look
    // is not held back to the reader's next batch.
    if (!queued || !s.replies.empty()) s.lookedAt = m_clock.TimeGetTime();
    const std::uint32_t now = s.lookedAt;
    if (!s.replies.empty() && Reached(now, s.replies.front().due)) {
        s.takenReply = std::move(s.replies.front().bytes);
        s.replies.pop_front();
        return s.takenReply;
    }
    if (s.linked && s.replay) {
        const auto& reports = s.replay->link->reports;
        if (s.replayNext >= reports.size()) return std::nullopt;
        const recording::RecordedReport& next = reports[s.replayNext];
        if (!Reached(now, s.replayStart + Millis(next.micros))) return std::nullopt;
        s.replayNext = NextScheduled(*s.replay, s.replayNext + 1);
        return next.bytes.Span();
    }
    if (!s.linked || !Reached(now, s.nextStatus)) return std::nullopt;

    // The last report due by now; those more than the backlog before it
    // are lost, as from a device queue nobody read.
    const std::uint64_t elapsed = now - s.statusStart;
    const std::uint64_t lastDue = ((elapsed + 1) * s.periodReports - 1) / s.periodMs;
    if (lastDue >= s.statusIndex + kStatusBacklog) {
        const std::uint64_t keep = lastDue - kStatusBacklog + 1;
        s.statusCount.lost += keep - s.statusIndex;
        s.statusIndex = keep;
    }
    const std::uint32_t at = s.StatusDue(s.statusIndex);
    ++s.statusIndex;
    s.nextStatus = s.StatusDue(s.statusIndex);
    ++s.statusCount.sent;

    const LeverPoint p = s.lever.At(at);
    if (!s.base.Holds(p, GainByteLocked(), s.sequential, s.memory.StoredVersion())) {
        RebuildStatusBaseLocked(p);
    }
    const State::StatusBase& base = s.base;
    auto jitter = [&s]() -> long {
        if (s.noise == 0) return 0;
        const auto span = static_cast<std::uint32_t>(2 * s.noise + 1);
        return static_cast<long>(s.rng() % span) - s.noise;
    };
    const std::uint8_t x = ClampAxis(base.x + jitter());
    const std::uint8_t y = ClampAxis(base.y + jitter());
    const std::uint16_t buttons =
        GateButtons(x, y, base.h8, base.sequentialBounds, base.sequential);

    // Every byte of the report is written: the slot needs no clearing first.
    Reply& status = s.status;
    static_assert(st::kGain + 1 == kReplyLength);
    status[0] = contract::kStatusReportId;
    status[st::kButtonsLow] = static_cast<std::uint8_t>(buttons & 0xFF);
    status[st::kButtonsHigh] = static_cast<std::uint8_t>(buttons >> 8);
    status[st::kX] = x;
    status[st::kY] = y;
    status[st::kX1] = status[st::kX2] = status[st::kX3] = base.rawX;
    status[st::kY1] = status[st::kY2] = status[st::kY3] = base.rawY;
    status[st::kGain] = base.gain;
    return status;
}

void SimulatedShifter::RebuildStatusBaseLocked(LeverPoint p) {
    State& s = *m_state;
    State::StatusBase& b = s.base;
    const std::uint8_t gain = GainByteLocked();
    // A code the firmware does not know (only a config can start with one)
    // leaves the axes unscaled.
    const double percent =
        m_config.alternative ? AlternativeGainPercent(gain) : MainGainPercent(gain).value_or(100.0);
    const StoredValues stored = s.memory.StoredSet();
    b.valid = true;
    b.px = p.x;
    b.py = p.y;
    b.gain = gain;
    b.sequential = s.sequential;
    b.storedVersion = s.memory.StoredVersion();
    b.x = s.axisScaling.Scale(p.x, percent);
    b.y = s.axisScaling.Scale(p.y, percent);
    b.rawX = ClampAxis(RoundPosition(p.x));
    b.rawY = ClampAxis(RoundPosition(p.y));
    b.h8 = stored.h8;
    b.sequentialBounds = stored.sequential;
}

std::uint8_t SimulatedShifter::GainByteLocked() const {
    const State& s = *m_state;
    // The main product has one live gain for both modes; the alternative one keeps a gain per
    // mode, so a mode change switches the byte at once.
    if (!m_config.alternative) return s.liveCode;
    return s.sequential ? s.liveSequential : s.liveH8;
}

std::uint32_t SimulatedShifter::NextEventTime() {
    std::lock_guard lock(m_mutex);
    return NextEventTimeLocked(m_clock.TimeGetTime());
}

std::uint32_t SimulatedShifter::NextEventTimeLocked(std::uint32_t now) const {
    const State& s = *m_state;
    std::uint32_t next = now + kNothingScheduled;
    auto earlier = [now](std::uint32_t a, std::uint32_t b) {
        return static_cast<std::int32_t>(a - now) < static_cast<std::int32_t>(b - now);
    };
    if (!s.replies.empty() && earlier(s.replies.front().due, next)) next = s.replies.front().due;
    if (s.linked && s.replay) {
        if (const auto& reports = s.replay->link->reports; s.replayNext < reports.size()) {
            const std::uint32_t due = s.replayStart + Millis(reports[s.replayNext].micros);
            if (earlier(due, next)) next = due;
        }
    } else if (s.linked && earlier(s.nextStatus, next)) {
        next = s.nextStatus;
    }
    return next;
}

void SimulatedShifter::ReceiveOutputReport(std::span<const std::uint8_t> report) {
    // Callbacks are copied under the lock and called after it is released, so they may call the
    // shifter's own methods without deadlock. They run on the writer's thread, onReceived before
    // onCommit.
    std::function<void(const ReceivedReport&)> onReceived;
    std::function<void(std::uint32_t, const StoredValues&)> onCommit;
    ReceivedReport record;
    StoredValues stored;
    bool committed = false;
    {
        std::lock_guard lock(m_mutex);
        record.time = m_clock.TimeGetTime();
        record.bytes.assign(report.begin(), report.end());
        // Logged before it is interpreted, so reports the firmware ignores are in the list as
        // well.
        m_state->received.push_back(record);
        committed = InterpretLocked(report, record.time);
        onReceived = m_state->onReceived;
        if (committed) {
            onCommit = m_state->onCommit;
            // Read under the same lock as the commit, so onCommit gets the values of this very
            // commit even if another write follows at once.
            stored = m_state->memory.StoredSet();
        }
    }
    if (onReceived) onReceived(record);
    if (committed && onCommit) onCommit(record.time, stored);
}

bool SimulatedShifter::InterpretLocked(std::span<const std::uint8_t> report, std::uint32_t now) {
    State& s = *m_state;
    // Byte 0 is the report id, byte 1 the class; a report too short for its
    // operands is ignored rather than read past its end.
    if (report.size() < 2 || report[0] != contract::kOutputReportId) return false;
    auto has = [&report](std::size_t bytes) { return report.size() >= bytes; };
    switch (report[1]) {
        case cls::kRegisterWrite: {
            if (!has(4)) return false;
            const std::size_t count = report[3];
            if (count == 0 || count > 8 || !has(4 + count)) return false;
            s.memory.Write(report[2], report.subspan(4, count));
            return false;
        }
        case cls::kRegisterRead: {
            if (!has(3)) return false;
            if (s.dropReplies) return false;
            if (s.replay) {
                auto& recorded = s.replay->replies[report[2]];
                if (!recorded.empty()) {
                    // The last recorded reply answers every later read: the
                    // shifter answered so, the simulated memory never did.
                    const TimedBytes& next = recorded.front();
                    s.replies.push_back({now + next.ms, {next.bytes.begin(), next.bytes.end()}});
                    if (recorded.size() > 1) recorded.pop_front();
                    ++s.wakeCount;
                    s.wake.notify_all();
                    return false;
                }
            }
            const Reply reply = s.memory.ReadReply(report[2]);
            s.replies.push_back({now + s.replyDelay, {reply.begin(), reply.end()}});
            ++s.wakeCount;
            s.wake.notify_all();
            return false;
        }
        case cls::kIntensitySet: {
            if (!has(5) || report[2] != contract::reg::kLiveGain || report[3] != 1) return false;
            const std::uint8_t value = report[4];
            if (m_config.alternative) {
                (s.sequential ? s.liveSequential : s.liveH8) = value;
            } else if (MainGainPercent(value)) {
                s.liveCode = value;
            }
            return false;
        }
        case cls::kDualIntensitySet: {
            if (!m_config.alternative || !has(4)) return false;
            s.liveSequential = report[2];
            s.liveH8 = report[3];
            return false;
        }
        case cls::kModeSwitch: {
            if (!has(3) || report[2] > 1) return false;
            s.modeSwitchOn = report[2] == 1;
            if (!s.modeSwitchOn) RestoreStoredGainLocked();
            return false;
        }
        case cls::kCommit:
            s.memory.Commit();
            return true;
        default:
            return false;
    }
}

void SimulatedShifter::RestoreStoredGainLocked() {
    State& s = *m_state;
    const StoredValues stored = s.memory.StoredSet();
    if (m_config.alternative) {
        s.liveSequential = stored.sequentialGain;
        s.liveH8 = stored.h8Gain;
        return;
    }
    // The main product restores the gain stored for the present mode; an unknown code leaves the
    // live one standing.
    const std::uint8_t code = s.sequential ? stored.sequentialGain : stored.h8Gain;
    if (MainGainPercent(code)) s.liveCode = code;
}

void SimulatedShifter::SetLinked(bool linked) {
    std::lock_guard lock(m_mutex);
    State& s = *m_state;
    if (linked == s.linked) return;
    s.linked = linked;
    if (linked) {
        s.statusStart = m_clock.TimeGetTime();
        s.statusIndex = 0;
        s.nextStatus = s.statusStart;
        s.replay.reset();
        if (s.linksOpened < s.plans.size()) {
            s.replay = s.plans[s.linksOpened];
            s.replayNext = NextScheduled(*s.replay, 0);
            s.replayStart = s.nextStatus;
        }
        ++s.linksOpened;
        return;
    }
    s.replies.clear();
    ++s.wakeCount;
    s.wake.notify_all();
}

bool SimulatedShifter::Linked() {
    std::lock_guard lock(m_mutex);
    return m_state->linked;
}

std::uint64_t SimulatedShifter::WakeCount() {
    std::lock_guard lock(m_mutex);
    return m_state->wakeCount;
}

void SimulatedShifter::WaitForReport(std::uint64_t seen, std::uint32_t maxMs) {
    std::unique_lock lock(m_mutex);
    State& s = *m_state;
    // Something happened between the caller's look and this call, so it must look again rather
    // than sleep.
    if (s.wakeCount != seen) return;
    const std::uint32_t now = m_clock.TimeGetTime();
    // Negative when a report is overdue; the wait then becomes 0 and the caller returns to fetch
    // it.
    const auto untilDue = static_cast<std::int32_t>(NextEventTimeLocked(now) - now);
    const std::uint32_t waitMs =
        std::min<std::uint32_t>(maxMs, std::max<std::int32_t>(0, untilDue));
    if (waitMs == 0) return;
    // Sleeps in real time until the next due time or maxMs, whichever is nearer: 500 allowed and a
    // report due in 7 ms gives 7. The condition absorbs spurious wake-ups.
    s.wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                    [&s, seen] { return s.wakeCount != seen; });
}

void SimulatedShifter::Wake() {
    std::lock_guard lock(m_mutex);
    // Queues no report; it just makes waiting readers check their own state again.
    ++m_state->wakeCount;
    m_state->wake.notify_all();
}

// ---- observation ---------------------------------------------------------------

StatusReportCount SimulatedShifter::StatusReports() {
    std::lock_guard lock(m_mutex);
    // Totals run on across links and leave out replayed reports.
    return m_state->statusCount;
}

std::vector<ReceivedReport> SimulatedShifter::Received() {
    std::lock_guard lock(m_mutex);
    return m_state->received;
}

StoredValues SimulatedShifter::Stored() {
    std::lock_guard lock(m_mutex);
    return m_state->memory.StoredSet();
}

std::uint8_t SimulatedShifter::CurrentGain() {
    std::lock_guard lock(m_mutex);
    return GainByteLocked();
}

bool SimulatedShifter::ModeSwitchOn() {
    std::lock_guard lock(m_mutex);
    return m_state->modeSwitchOn;
}

void SimulatedShifter::SetOnReceived(std::function<void(const ReceivedReport&)> callback) {
    std::lock_guard lock(m_mutex);
    // A report being handled on another thread may still call the old callback, as it works on its
    // own copy.
    m_state->onReceived = std::move(callback);
}

void SimulatedShifter::SetOnCommit(
    std::function<void(std::uint32_t time, const StoredValues&)> callback) {
    std::lock_guard lock(m_mutex);
    m_state->onCommit = std::move(callback);
}

}  // namespace korvex::sim
