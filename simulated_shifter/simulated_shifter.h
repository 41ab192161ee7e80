#pragma once
// The simulated shifter: firmware with a register memory and a physical lever
// model, attached to the program through the same HID port as hardware.
//
// Time: the shifter reads the clock it is given. Under a real clock its
// devices' Read waits (up to the time-out) for the next report; under a
// virtual clock (SimulatedHidHost::SetVirtualTime) Read never waits: it hands
// out what is due at the clock's current time and otherwise times out, and a
// runner asks NextEventTime() when to look again.
//
// Threads: the program's reader and writer threads call Read and Write on the
// device at the same time; the shifter guards its state with a mutex (this is
// the device side, not the program's lock-free rings).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_host.h"
#include "recording/recording.h"

namespace korvex::sim {

struct LeverPoint {
    double x = 128.0;  // position at 100 % gain, 0..255
    double y = 128.0;
};

inline constexpr std::uint32_t kDefaultReportRateHz = 125;

// How the shifter's joystick (what games see) departs from its gates, so
// that each warning of the gate check can be seen: gear 4 giving gear 3's
// button, gear 5 giving none, an eleventh button pressed whenever no gate is
// engaged, or no joystick at all.
enum class GameFault : std::uint8_t { None, WrongButton, MissingButton, HeldInNeutral, NoNodes };
inline constexpr std::uint32_t kMaxReportRateHz = 1000;

struct ShifterConfig {
    bool alternative = false;          // product id 0xC19D instead of 0xC17B
    std::uint32_t serial = 117250123;  // 0 = none
    std::uint8_t firmwareMajor = 1;
    std::uint8_t firmwareMinor = 2;
    bool sequentialMode = false;  // the mode switch
    std::uint8_t gain = 9;        // gain code before any intensity set (9 = 100 %)
    // Stored calibration, device order: odd limit, even limit, 1-3, 3-5, 5-7,
    // 2-4, 4-6, 6-R.
    std::array<std::uint8_t, 8> storedH8{170, 86, 150, 110, 70, 150, 110, 70};
    std::array<std::uint8_t, 2> storedSequential{168, 72};  // down, up
    std::uint8_t storedH8Gain = 9;
    std::uint8_t storedSequentialGain = 9;
    std::uint8_t analogMode = 1;  // 0 = on
    // Lever positions at 100 % gain of "1".."7", "R", "N", "-", "+".
    std::map<std::string, LeverPoint> gates;  // empty: a default H gate
    int noise = 1;                            // at most this many units of jitter
    // Status reports a second, 1 to 1000; the n-th of a link falls due
    // n x 1000 / rate ms (rounded down) after the link opened.
    std::uint32_t reportRateHz = kDefaultReportRateHz;
    // When not 0, the time between status reports in ms instead of the rate.
    std::uint32_t reportIntervalMs = 0;
    std::uint32_t seed = 1;
    bool attached = true;
    std::size_t inputReportLength = 12;
    std::size_t outputReportLength = 12;
    GameFault gameFault = GameFault::None;
};

// The default gate positions, used where a config leaves one out.
std::map<std::string, LeverPoint> DefaultGates();

// Where the lever rests: in H8 mode at "N" in the neutral lane; in
// sequential mode the spring holds it on the lane midway between "-" and
// "+", so that at rest neither is engaged at any gain.
LeverPoint RestPosition(const std::map<std::string, LeverPoint>& gates, bool sequential);

// A config for the alternative product. Its firmware takes plain gain values
// (64 = 100 %, see gain_scale.h) instead of gain codes, so the gains start at
// 64 here rather than at the main product's code 9.
ShifterConfig AlternativeProductConfig();

// What the shifter received, for tests and the event log.
struct ReceivedReport {
    std::uint32_t time = 0;
    std::vector<std::uint8_t> bytes;
};

// Status reports of the open links so far: handed to a reader, and lost
// because the reader left them past the backlog a device keeps.
struct StatusReportCount {
    std::uint64_t sent = 0;
    std::uint64_t lost = 0;
};

// The stored values after a commit.
struct StoredValues {
    std::array<std::uint8_t, 8> h8{};
    std::array<std::uint8_t, 2> sequential{};
    std::uint8_t h8Gain = 0;
    std::uint8_t sequentialGain = 0;
};

class SimulatedShifter {
public:
    SimulatedShifter(const ShifterConfig& config, Clock& clock);
    ~SimulatedShifter();
    SimulatedShifter(const SimulatedShifter&) = delete;
    SimulatedShifter& operator=(const SimulatedShifter&) = delete;

    // ---- the lever and the switch (script side) -------------------------
    // Moves to a gate over ms, along the gate as a real lever must: out of
    // the current slot to the neutral lane (X of "N"), along the lane, into
    // the target's slot; the time is shared over the legs by their length.
    // In sequential mode "-", "N" and "+" lie on the lane, so the lever runs
    // along its one slot. Returns false (and does not move) for a name that
    // is no gate.
    bool MoveLeverToGate(const std::string& gate, std::uint32_t ms);
    // Where a gate is (config overrides merged over the defaults); "N" is
    // the rest position of the mode the switch is in.
    std::optional<LeverPoint> GatePosition(const std::string& gate);
    // Moves in a straight line to a position (100 % gain units) over ms.
    // Coordinates are clamped to 0..255; a non-finite one is ignored.
    void MoveLeverTo(LeverPoint target, std::uint32_t ms);
    void SetSequentialMode(bool sequential);
    bool SequentialMode();
    LeverPoint LeverPosition();  // at the clock's current time
    // What the firmware's joystick reports now: the gate word (bits 0..9)
    // and the lever at the live gain, without the status reports' jitter.
    struct Joystick {
        std::uint16_t gates = 0;
        std::uint8_t x = 0;
        std::uint8_t y = 0;
    };
    Joystick JoystickNow();

    // ---- faults ------------------------------------------------------------
    void SetDropReplies(bool drop);
    void SetReplyDelay(std::uint32_t ms);
    void SetReportLengths(std::size_t input, std::size_t output);
    std::size_t InputReportLength();
    std::size_t OutputReportLength();

    // ---- replaying a recording ----------------------------------------------
    // From the next link on, the n-th link opened plays the n-th link of the
    // recording: its input reports at their recorded times after the link
    // opened, instead of the lever's status reports; a register read gets
    // the recorded reply to the same register (the next one not yet given,
    // after the recorded delay), its last one again once none is left; the
    // simulated memory answers only registers the recording never answered.
    // Output reports still act on the memory.
    // Links past the recording's last one are simulated as usual.
    void SetReplay(std::shared_ptr<const recording::Recording> recording);

    // ---- device side (called through its HidDevice) ------------------------
    // The next input report due at the clock's current time, if any.
    std::optional<std::vector<std::uint8_t>> TakeDueReport();
    // The same into out without an allocation: the report (of the input
    // report length) cut or padded with zeros to out's size; out's size,
    // or nullopt when none is due.
    std::optional<std::size_t> TakeDueReport(std::span<std::uint8_t> out);
    // The same by the clock's time at the last take that read it, without
    // reading it again: the rest of a reader's batch. A reply waiting is
    // still judged on the clock, so none is held back to the next batch.
    std::optional<std::size_t> TakeQueuedReport(std::span<std::uint8_t> out);
    // Time of the next report that will fall due (virtual runs).
    std::uint32_t NextEventTime();
    void ReceiveOutputReport(std::span<const std::uint8_t> report);
    // Linked: status reports flow (from open until close). Unlinking drops
    // replies not yet taken and wakes waiting readers.
    void SetLinked(bool linked);
    bool Linked();

    // ---- waiting readers (real time) -----------------------------------------
    // Counts wake-ups: a reply queued, the link ended, Wake called.
    std::uint64_t WakeCount();
    // Blocks (real time) until the wake count differs from seen, the next
    // report falls due by the clock, or maxMs have passed.
    void WaitForReport(std::uint64_t seen, std::uint32_t maxMs);
    void Wake();

    // ---- observation -------------------------------------------------------
    StatusReportCount StatusReports();
    std::vector<ReceivedReport> Received();
    StoredValues Stored();
    // The gain byte of the status reports: the main product's live gain
    // code, or the alternative product's live value of the current mode.
    std::uint8_t CurrentGain();
    // Class 10: 1 = the program has taken over, 0 = it has let go. Switching
    // off puts the stored gain of the current mode back as the live gain
    // (on the alternative product both modes' stored values).
    bool ModeSwitchOn();
    // Called (under no lock) after every report received and every commit,
    // on the thread that wrote the report.
    void SetOnReceived(std::function<void(const ReceivedReport&)> callback);
    void SetOnCommit(std::function<void(std::uint32_t time, const StoredValues&)> callback);

    // The configuration as constructed, gates merged over the defaults.
    const ShifterConfig& Config() const { return m_config; }

private:
    struct State;
    // These run with m_mutex held.
    std::uint8_t GainByteLocked() const;
    std::optional<std::size_t> TakeInto(std::span<std::uint8_t> out, bool queued);
    // The next due report's bytes, valid until the next call; under the lock.
    // queued: by the time of the last look (see TakeQueuedReport).
    std::optional<std::span<const std::uint8_t>> TakeDueLocked(bool queued);
    // Works out the state's status base again: the report's parts that
    // depend on the lever's place p, the gain, the mode and the stored
    // values, kept while none of them changes.
    void RebuildStatusBaseLocked(LeverPoint p);
    std::optional<LeverPoint> GatePositionLocked(const std::string& gate) const;
    std::uint32_t NextEventTimeLocked(std::uint32_t now) const;
    bool InterpretLocked(std::span<const std::uint8_t> report, std::uint32_t now);  // true: commit
    void RestoreStoredGainLocked();

    ShifterConfig m_config;
    Clock& m_clock;
    std::mutex m_mutex;
    std::unique_ptr<State> m_state;  // guarded by m_mutex
};

// A HID host holding simulated shifters, each with a path of its own
// ("sim:shifter0", ...). Can be stacked on another host so simulated and real
// devices enumerate together.
class SimulatedHidHost final : public HidHost {
public:
    explicit SimulatedHidHost(Clock& clock, HidHost* next = nullptr);
    ~SimulatedHidHost() override;
    // Adds a shifter; returns its path. It is attached when config.attached.
    std::string Add(std::shared_ptr<SimulatedShifter> shifter);
    void Plug(const std::string& path);
    void Unplug(const std::string& path);  // open devices fail as Disconnected
    bool Attached(const std::string& path) const;
    std::shared_ptr<SimulatedShifter> Shifter(const std::string& path) const;
    // Under virtual time Read never blocks.
    void SetVirtualTime(bool virtualTime);
    // Called on the host's thread after every plug and unplug (device change).
    void SetOnDeviceChange(std::function<void()> callback);

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult Open(const std::string& path) override;

private:
    struct State;
    [[maybe_unused]] Clock& m_clock;
    HidHost* m_next;
    std::unique_ptr<State> m_state;
};

}  // namespace korvex::sim
