#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvex {

struct HidDeviceInfo {
    std::string path;  // opaque, plain ASCII; stable while the device stays plugged in
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

enum class HidStatus {
    Ok,            // bytes transferred
    Timeout,       // nothing arrived within the time-out (reads only)
    Disconnected,  // the device is gone; later calls fail the same way
    Error,         // any other failure; the call may be repeated
};

// The status by name, for diagnostics and failure messages.
const char* HidStatusName(HidStatus status);
std::ostream& operator<<(std::ostream& out, HidStatus status);

struct HidIo {
    HidStatus status = HidStatus::Error;
    std::size_t bytes = 0;
};

// One opened HID device. Read is called only by the reader thread and Write
// only by the writer thread, possibly at the same time; an implementation must
// allow that (hidraw: a descriptor of its own for each). The device is destroyed
// only after both threads have been joined.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Lengths of the longest input and output report, report-id byte included.
    virtual std::size_t InputReportLength() const = 0;
    virtual std::size_t OutputReportLength() const = 0;
    // Reads one input report into buf (byte 0 = report id). Waits at most
    // timeoutMs; must return within a few ms of it so a stop request is seen.
    virtual HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) = 0;
    // Reads a report already queued behind the one the last Read returned,
    // without waiting: the rest of a reader's batch. A device may answer by
    // what it knew at that Read, so a batch costs one clock read and not one
    // a report; a report that came meanwhile then waits for the next Read.
    virtual HidIo ReadQueued(std::span<std::uint8_t> buf) { return Read(buf, 0); }
    // Writes one whole output report (byte 0 = report id).
    virtual HidIo Write(std::span<const std::uint8_t> report) = 0;
    // True when the device keeps the time of each read (a link recording):
    // the reader then reads every report the moment it comes instead of in
    // batches, so the time kept is the report's arrival.
    virtual bool TimesEachRead() const { return false; }
};

struct HidOpenResult {
    std::unique_ptr<HidDevice> device;  // null on failure
    bool permissionDenied = false;      // present but not accessible to this user
    std::string error;                  // plain words, for the diagnostic line
    // Another program has the shifter open (its lock on the node); error
    // then holds the whole message for the user, naming that program.
    bool inUse = false;
};

// The machine's HID devices. User-interface thread only.
class HidHost {
public:
    virtual ~HidHost() = default;
    // Attached devices with this vendor and product id, in enumeration order.
    virtual std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId,
                                                 std::uint16_t productId) = 0;
    virtual HidOpenResult Open(const std::string& path) = 0;
};

}  // namespace korvex
