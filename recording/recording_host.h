#pragma once
// A HID host that records every link it opens: it wraps the host the program
// would use otherwise, and each device it opens writes the device's identity,
// then every report its Read returns (reader thread) and every report Write
// sends (writer thread), to one recording file, a line at a time, flushed at
// once. Past the size limit it writes a last comment line saying so, tells
// the program once, and records nothing more; the link itself goes on.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid_host.h"
#include "recording/recording.h"

namespace korvex::recording {

// The recording file, shared by the host and every device it opened: it is
// closed when the last of them goes (a device goes only after the link's
// threads have been joined). Any thread.
class RecordingSink {
public:
    // Microseconds on a clock that does not go back.
    using MicroClock = std::function<std::uint64_t()>;
    // Told once, from whichever thread wrote last, when recording stops early.
    using Notice = std::function<void(const std::string&)>;

    ~RecordingSink();
    // Null, with a reason, when the file cannot be created.
    static std::shared_ptr<RecordingSink> Create(const std::string& path, std::size_t limitBytes,
                                                 MicroClock clock, Notice notice,
                                                 std::string& error);
    // No file: the last link's header and its reports of the last keepMicros
    // (at most kMaxKeptReports of them) are kept in memory, for a bug report
    // written while the program runs. Its reads are timed as the link's
    // reader takes them (in the reader's batches), so keeping them costs the
    // link no wake-up of its own.
    static std::shared_ptr<RecordingSink> CreateInMemory(std::uint64_t keepMicros,
                                                         MicroClock clock);
    static constexpr std::size_t kMaxKeptReports = std::size_t{1} << 17;

    // The start of a link: its header; returns the link's start time.
    std::uint64_t BeginLink(const DeviceIdentity& identity);
    // One report of the link that began at start; the time is taken here, under
    // the lock, so the lines of a link never go back in time.
    void Report(std::uint64_t start, bool output, const std::uint8_t* bytes, std::size_t size);
    // An input report of the reader's batch after its first
    // (HidDevice::ReadQueued): kept in memory, it takes the time last taken
    // (the batch's, or a later write's), so a batch reads the clock once; a
    // file's recording still times it on its own.
    void ReportQueued(std::uint64_t start, const std::uint8_t* bytes, std::size_t size);

    // Replaces the clock (a run in virtual time times its links by that).
    void SetClock(MicroClock clock);

    bool Stopped() const;
    std::size_t BytesWritten() const;

    // A file's recording stamps each read as it comes (HidDevice::TimesEachRead).
    bool TimesEachRead() const { return !m_inMemory; }
    // Kept in memory: the last link as a recording (empty before the first
    // link, and for a file).
    std::string KeptRecording() const;

private:
    // A report kept in memory, in 32 bytes: slots are reused, so that keeping
    // a report allocates nothing once the minute is full, and a shifter's
    // report fits in the slot itself. The bytes of a longer one wait in
    // m_keptLarge, in the order of their slots.
    struct KeptReport {
        static constexpr std::size_t kInline = 19;
        std::uint64_t micros = 0;
        std::uint32_t size = 0;
        bool output = false;
        std::array<std::uint8_t, kInline> bytes;
        bool Large() const { return size > kInline; }
    };
    static_assert(sizeof(KeptReport) == 32);
    void ReportLocked(std::uint64_t now, std::uint64_t start, bool output,
                      const std::uint8_t* bytes, std::size_t size);
    void KeepLocked(std::uint64_t micros, bool output, const std::uint8_t* bytes, std::size_t size);
    void DropOldestLocked();

    RecordingSink() = default;
    void AppendLocked(const std::string& text);

    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::size_t m_limit = 0;
    std::size_t m_written = 0;
    bool m_stopped = false;
    int m_links = 0;
    MicroClock m_clock;
    Notice m_notice;
    // Kept in memory instead of a file.
    bool m_inMemory = false;
    std::uint64_t m_keepMicros = 0;
    std::string m_keptHeader;
    std::vector<KeptReport> m_kept;  // a ring: m_keptCount slots from m_keptFirst
    std::size_t m_keptFirst = 0;
    std::size_t m_keptCount = 0;
    std::deque<std::vector<std::uint8_t>> m_keptLarge;  // the large slots' bytes, oldest first
    std::uint64_t m_lastNow = 0;                        // the clock's last reading
};

// What the recording says of a device the host opened: its name, bus,
// physical path and report descriptor. Called on the user-interface thread.
// The report lengths are the opened device's.
using IdentityLookup = std::function<DeviceIdentity(const HidDeviceInfo&, std::size_t inputLength,
                                                    std::size_t outputLength)>;

class RecordingHost final : public HidHost {
public:
    RecordingHost(HidHost& inner, std::shared_ptr<RecordingSink> sink, IdentityLookup identify);
    ~RecordingHost() override;

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult Open(const std::string& path) override;

private:
    HidHost& m_inner;
    std::shared_ptr<RecordingSink> m_sink;
    IdentityLookup m_identify;
    std::map<std::string, HidDeviceInfo> m_seen;  // from the last enumerations
};

// The identity of a device by its path: a simulated shifter ("sim:...") gets
// the descriptor of its reports (lengths from the device); a hidraw node gets
// its name, bus, physical path and descriptor from sysfs.
DeviceIdentity DefaultIdentity(const HidDeviceInfo& info, std::size_t inputLength,
                               std::size_t outputLength);

// A vendor-page descriptor with input reports 1 and 2 and output report 1,
// each of length - 1 data bytes: what the simulated shifter would describe.
std::vector<std::uint8_t> SimulatedShifterDescriptor(std::size_t inputLength,
                                                     std::size_t outputLength);

// Microseconds of the steady clock since the first call.
std::uint64_t SteadyMicros();

}  // namespace korvex::recording
