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

namespace korvex::sim {

struct LeverPoint {
    double x = 128.0;  // position at 100 % gain, 0..255
    double y = 128.0;
};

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
    std::uint32_t reportIntervalMs = 8;
    std::uint32_t seed = 1;
    bool attached = true;
    std::size_t inputReportLength = 12;
    std::size_t outputReportLength = 12;
};

// The default gate positions, used where a config leaves one out.
std::map<std::string, LeverPoint> DefaultGates();

// What the shifter received, for tests and the event log.
struct ReceivedReport {
    std::uint32_t time = 0;
    std::vector<std::uint8_t> bytes;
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

    // ---- the lever and the switch (script side) -------------------------
    // Moves to a gate over ms, along the gate as a real lever must.
    void MoveLeverToGate(const std::string& gate, std::uint32_t ms);
    // Moves in a straight line to a position (100 % gain units) over ms.
    void MoveLeverTo(LeverPoint target, std::uint32_t ms);
    void SetSequentialMode(bool sequential);
    LeverPoint LeverPosition();  // at the clock's current time

    // ---- faults ------------------------------------------------------------
    void SetDropReplies(bool drop);
    void SetReplyDelay(std::uint32_t ms);
    void SetReportLengths(std::size_t input, std::size_t output);

    // ---- device side (called through its HidDevice) ------------------------
    // The next input report due at the clock's current time, if any.
    std::optional<std::vector<std::uint8_t>> TakeDueReport();
    // Time of the next report that will fall due (virtual runs).
    std::uint32_t NextEventTime();
    void ReceiveOutputReport(std::span<const std::uint8_t> report);
    // Linked: status reports flow (from open until close).
    void SetLinked(bool linked);

    // ---- observation -------------------------------------------------------
    std::vector<ReceivedReport> Received();
    StoredValues Stored();
    std::uint8_t CurrentGain();
    bool ModeSwitchOn();
    // Called (under no lock) after every report received and every commit.
    void SetOnReceived(std::function<void(const ReceivedReport&)> callback);
    void SetOnCommit(std::function<void(std::uint32_t time, const StoredValues&)> callback);

    const ShifterConfig& Config() const { return m_config; }

private:
    ShifterConfig m_config;
    Clock& m_clock;
    std::mutex m_mutex;
    // The implementation adds its state here.
};

// A HID host holding simulated shifters, each with a path of its own
// ("sim:shifter0", ...). Can be stacked on another host so simulated and real
// devices enumerate together.
class SimulatedHidHost final : public HidHost {
public:
    explicit SimulatedHidHost(Clock& clock, HidHost* next = nullptr);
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
    Clock& m_clock;
    HidHost* m_next;
    // The implementation adds its state here.
};

}  // namespace korvex::sim
