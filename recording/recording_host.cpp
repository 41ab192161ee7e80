/*
 * Wraps a HidHost so that what its devices exchange is recorded as it passes, either to a file or
 * to a ring of recent reports in memory. Open begins a link in the shared RecordingSink and hands
 * back the device inside a recording wrapper, which keeps the link's start time and passes each
 * report to the sink along with it. One mutex guards the sink's state, since the reader and writer
 * threads both report to it; methods ending in Locked expect it to be held. The last part finds a
 * device's identity, which must be known before its header is written.
 */
#include "recording/recording_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "i18n/translate.h"
#include "link/read_interrupt.h"
#include "recording/recording_file.h"

namespace korvex::recording {

// ---- the file ---------------------------------------------------------------

RecordingSink::~RecordingSink() {
    // Closing the file also gives up the lock that OpenRecordingFile took. An in-memory sink has
    // no file to close.
    if (m_file) std::fclose(m_file);
}

// On null, error holds a translated reason; on success it is left untouched. The sink takes over
// the open file and closes it in its destructor.
std::shared_ptr<RecordingSink> RecordingSink::Create(const std::string& path,
                                                     std::size_t limitBytes, MicroClock clock,
                                                     Notice notice, std::string& error) {
    const OpenedRecording opened = OpenRecordingFile(path);
    // Busy and notAFile are tested before the null file, because both come with an empty reason
    // and the general message would show nothing between its brackets.
    if (opened.busy) {
        error = i18n::Format(i18n::Tr(N_("the recording %s is being written by another "
                                         "korvex-tool; it is left as it is")),
                             path.c_str());
        return nullptr;
    }
    if (opened.notAFile) {
        error = i18n::Format(i18n::Tr(N_("the recording %s is not a regular file (a device, FIFO "
                                         "or socket is never recorded into)")),
                             path.c_str());
        return nullptr;
    }
    if (!opened.file) {
        error = i18n::Format(i18n::Tr(N_("cannot write the recording %s (%s)")), path.c_str(),
                             opened.reason.c_str());
        return nullptr;
    }
    std::FILE* file = opened.file;
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<RecordingSink> sink(new RecordingSink());
    sink->m_file = file;
    sink->m_path = path;
    sink->m_limit = limitBytes;
    sink->m_clock = std::move(clock);
    sink->m_notice = std::move(notice);
    return sink;
}

// m_file stays null and m_limit zero: reports go to KeepLocked, and m_stopped is never set, so an
// in-memory sink goes on for as long as it lives.
std::shared_ptr<RecordingSink> RecordingSink::CreateInMemory(std::uint64_t keepMicros,
                                                             MicroClock clock) {
    std::shared_ptr<RecordingSink> sink(new RecordingSink());
    sink->m_inMemory = true;
    sink->m_keepMicros = keepMicros;
    // Address space for every slot at once: the pages come as the minute
    // fills them, and no slot is ever moved.
    sink->m_kept.reserve(kMaxKeptReports);
    sink->m_clock = std::move(clock);
    return sink;
}

// Needs m_mutex held. Text goes in whole or not at all at the size limit, so a report line is not
// cut there.
void RecordingSink::AppendLocked(const std::string& text) {
    if (m_stopped || !m_file) return;
    // The notice itself must fit under the limit too.
    constexpr std::size_t kNoticeRoom = 160;
    // With the default limit of 67108864, text is taken while the total stays at or below
    // 67108704. The closing line is then 69 bytes, well within the 160 held back.
    if (m_written + text.size() + kNoticeRoom > m_limit) {
        // Set before anything else, so that later calls return at the top and the closing line and
        // the notice come once.
        m_stopped = true;
        const std::string last = "# korvex-tool: recording stopped at its size limit of " +
                                 std::to_string(m_limit) + " bytes\n";
        std::fputs(last.c_str(), m_file);
        std::fflush(m_file);
        m_written += last.size();
        // The notice runs with m_mutex held. It must not call back into this sink, not even
        // Stopped(), or the thread would wait for itself.
        if (m_notice) {
            m_notice(i18n::Format(i18n::Tr(N_("the recording %s reached its size limit (%llu "
                                              "bytes) and records nothing more; the program "
                                              "goes on")),
                                  m_path.c_str(), static_cast<unsigned long long>(m_limit)));
        }
        return;
    }
    // Flushed line by line: a program that crashes or is killed leaves every
    // report up to that moment in the file.
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
        std::fflush(m_file) != 0) {
        // A failed write ends the recording for good: the line may be partly in the file, and
        // anything added after it would follow a broken line.
        m_stopped = true;
        if (m_notice) {
            m_notice(i18n::Format(
                i18n::Tr(N_("the recording %s could not be written (%s); it stops here, the "
                            "program goes on")),
                m_path.c_str(), std::strerror(errno)));
        }
        return;
    }
    m_written += text.size();
}

// Starts a link's part of the recording. In memory the new link replaces the one before; in a file
// it is appended.
std::uint64_t RecordingSink::BeginLink(const DeviceIdentity& identity) {
    std::lock_guard lock(m_mutex);
    if (m_inMemory) {
        m_keptHeader = FormatLinkHeader(identity, ++m_links);
        // The ring's slots stay allocated for reuse. The large bytes must be cleared together with
        // the indices, as they are matched to slots by order alone.
        m_keptFirst = m_keptCount = 0;
        m_keptLarge.clear();
    } else {
        AppendLocked(FormatLinkHeader(identity, ++m_links));
    }
    // Read after the header is written, so the time spent writing it is not counted in the link's
    // first report.
    return m_clock();
}

void RecordingSink::Report(std::uint64_t start, bool output, const std::uint8_t* bytes,
                           std::size_t size) {
    std::lock_guard lock(m_mutex);
    // Leaves early once stopped, which spares the clock reading and the formatting of a line that
    // AppendLocked would drop.
    if (m_stopped) return;
    ReportLocked(m_clock(), start, output, bytes, size);
}

void RecordingSink::ReportQueued(std::uint64_t start, const std::uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(m_mutex);
    if (m_stopped) return;
    // Relies on a Report earlier in the same link. Without one, m_lastNow is no later than start
    // and the report is stamped 0.
    ReportLocked(m_inMemory ? m_lastNow : m_clock(), start, false, bytes, size);
}

void RecordingSink::ReportLocked(std::uint64_t now, std::uint64_t start, bool output,
                                 const std::uint8_t* bytes, std::size_t size) {
    m_lastNow = now;
    // Clamped because the subtraction is unsigned and would wrap to a huge time. A start of
    // 5000000 and a now of 6250000 give 1250000, written as 000001.250000.
    const std::uint64_t micros = now >= start ? now - start : 0;
    if (!m_inMemory) {
        AppendLocked(FormatReport(micros, output, bytes, size));
        return;
    }
    KeepLocked(micros, output, bytes, size);
}

// Needs at least one kept report. Large() is read before the head moves on, so that the front of
// m_keptLarge is dropped exactly when its own slot is.
void RecordingSink::DropOldestLocked() {
    // Indices wrap by a comparison, not a division: this runs for every
    // report the link moves.
    if (m_kept[m_keptFirst].Large()) m_keptLarge.pop_front();
    if (++m_keptFirst == m_kept.size()) m_keptFirst = 0;
    --m_keptCount;
}

void RecordingSink::KeepLocked(std::uint64_t micros, bool output, const std::uint8_t* bytes,
                               std::size_t size) {
    // Age is checked only when a report arrives, so a quiet link keeps its old ones. With 60000000
    // to keep and a new report at 75000000, one at 14999999 goes and one at 15000000 stays.
    while (m_keptCount > 0 && m_kept[m_keptFirst].micros + m_keepMicros < micros) {
        DropOldestLocked();
    }
    // One drop is enough, since each call adds a single report. It also keeps the ring within the
    // reserved capacity, so emplace_back below does not reallocate.
    if (m_keptCount == kMaxKeptReports) DropOldestLocked();
    if (m_keptCount == m_kept.size()) {
        // Full: one slot more, the oldest first (the large bytes keep their
        // order).
        std::rotate(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(m_keptFirst),
                    m_kept.end());
        m_keptFirst = 0;
        m_kept.emplace_back();
    }
    // The first free slot after the newest. In a ring of 5 with the oldest at 3 and 4 kept, 7
    // wraps to 2. One subtraction is enough, as both terms are at most the ring's size.
    std::size_t at = m_keptFirst + m_keptCount;
    if (at >= m_kept.size()) at -= m_kept.size();
    KeptReport& slot = m_kept[at];
    ++m_keptCount;
    slot.micros = micros;
    slot.output = output;
    // Must be set before Large() is asked, because a reused slot still holds the size of its
    // previous report.
    slot.size = static_cast<std::uint32_t>(size);
    if (slot.Large()) {
        m_keptLarge.emplace_back(bytes, bytes + size);
    } else {
        std::copy_n(bytes, size, slot.bytes.begin());
    }
}

std::string RecordingSink::KeptRecording() const {
    // Copied under the lock and written out after it: the link's threads
    // wait a copy's time, not the text's.
    std::string text;
    std::vector<KeptReport> kept;
    std::deque<std::vector<std::uint8_t>> large;
    {
        std::lock_guard lock(m_mutex);
        text = m_keptHeader;
        kept.reserve(m_keptCount);
        for (std::size_t i = 0; i < m_keptCount; ++i) {
            // An empty ring never reaches this division, since m_keptCount is then 0.
            kept.push_back(m_kept[(m_keptFirst + i) % m_kept.size()]);
        }
        large = m_keptLarge;
    }
    auto nextLarge = large.begin();
    for (const KeptReport& r : kept) {
        // The iterator moves on only at large slots, which pairs each with its bytes: both copies
        // run from oldest to newest and were taken under the same lock.
        const std::uint8_t* bytes = r.Large() ? (nextLarge++)->data() : r.bytes.data();
        text += FormatReport(r.micros, r.output, bytes, r.size);
    }
    return text;
}

// Meant to come before a link opens: a start already handed out was read from the old clock and
// would be subtracted from the new one's readings.
void RecordingSink::SetClock(MicroClock clock) {
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

bool RecordingSink::Stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

std::size_t RecordingSink::BytesWritten() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

// ---- the devices ------------------------------------------------------------

namespace {

// Passes calls on to the device it owns and reports them to the sink. It shares ownership of the
// sink, so the recording stays open while a device does.
class RecordingDevice : public HidDevice {
public:
    RecordingDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<RecordingSink> sink,
                    std::uint64_t start)
        : m_inner(std::move(inner)), m_sink(std::move(sink)), m_start(start) {}

    std::size_t InputReportLength() const override { return m_inner->InputReportLength(); }
    std::size_t OutputReportLength() const override { return m_inner->OutputReportLength(); }

    // Reader thread.
    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        const HidIo io = m_inner->Read(buf, timeoutMs);
        // Timeouts and errors leave no line. The length is held to the buffer's size, so recording
        // cannot read past its end whatever count the device returns.
        if (io.status == HidStatus::Ok && io.bytes > 0) {
            m_sink->Report(m_start, false, buf.data(), std::min(io.bytes, buf.size()));
        }
        return io;
    }
    HidIo ReadQueued(std::span<std::uint8_t> buf) override {
        const HidIo io = m_inner->ReadQueued(buf);
        if (io.status == HidStatus::Ok && io.bytes > 0) {
            m_sink->ReportQueued(m_start, buf.data(), std::min(io.bytes, buf.size()));
        }
        return io;
    }

    bool TimesEachRead() const override { return m_sink->TimesEachRead(); }

    // Writer thread. Recorded as sent, whatever the device made of it: a
    // developer replaying a bug wants what the program asked for.
    HidIo Write(std::span<const std::uint8_t> report) override {
        // Recorded before it is sent, so the device's answer, taken by the reader thread, cannot
        // appear ahead of the command that caused it. An empty write is passed on but leaves no
        // line.
        if (!report.empty()) m_sink->Report(m_start, true, report.data(), report.size());
        return m_inner->Write(report);
    }

protected:
    std::unique_ptr<HidDevice> m_inner;

private:
    std::shared_ptr<RecordingSink> m_sink;
    std::uint64_t m_start;
};

// The same for a device whose waiting reads a stop can end: the link's
// threads must keep seeing that.
class InterruptibleRecordingDevice final : public RecordingDevice, public ReadInterrupt {
public:
    InterruptibleRecordingDevice(std::unique_ptr<HidDevice> inner, ReadInterrupt& interrupt,
                                 std::shared_ptr<RecordingSink> sink, std::uint64_t start)
        : RecordingDevice(std::move(inner), std::move(sink), start), m_interrupt(interrupt) {}
    void InterruptReads() override { m_interrupt.InterruptReads(); }
    void ResumeReads() override { m_interrupt.ResumeReads(); }

private:
    // Refers to the very device m_inner owns. The base class destroys that device after this
    // member is gone, so the reference holds for the wrapper's life.
    ReadInterrupt& m_interrupt;
};

}  // namespace

RecordingHost::RecordingHost(HidHost& inner, std::shared_ptr<RecordingSink> sink,
                             IdentityLookup identify)
    : m_inner(inner), m_sink(std::move(sink)), m_identify(std::move(identify)) {}

RecordingHost::~RecordingHost() = default;

std::vector<HidDeviceInfo> RecordingHost::Enumerate(std::uint16_t vendorId,
                                                    std::uint16_t productId) {
    auto found = m_inner.Enumerate(vendorId, productId);
    // Kept by path because Open is given nothing else. A later listing of the same path replaces
    // the entry.
    for (const auto& info : found) m_seen[info.path] = info;
    return found;
}

HidOpenResult RecordingHost::Open(const std::string& path) {
    HidOpenResult result = m_inner.Open(path);
    // A failed open is returned as it is and writes no header, so links are numbered by successful
    // opens.
    if (!result.device) return result;
    HidDeviceInfo info;
    info.path = path;
    // A path that was not enumerated is identified from the path alone, with the other fields at
    // their defaults.
    if (const auto it = m_seen.find(path); it != m_seen.end()) info = it->second;
    const DeviceIdentity identity =
        m_identify(info, result.device->InputReportLength(), result.device->OutputReportLength());
    const std::uint64_t start = m_sink->BeginLink(identity);
    // The link finds out whether reads can be interrupted from the device's type, so the wrapper
    // has to offer ReadInterrupt exactly when the inner device does. Moving the unique_ptr leaves
    // the object in place, and the pointer stays good.
    if (auto* interrupt = dynamic_cast<ReadInterrupt*>(result.device.get())) {
        result.device = std::make_unique<InterruptibleRecordingDevice>(std::move(result.device),
                                                                       *interrupt, m_sink, start);
    } else {
        result.device = std::make_unique<RecordingDevice>(std::move(result.device), m_sink, start);
    }
    return result;
}

// ---- identities --------------------------------------------------------------

std::vector<std::uint8_t> SimulatedShifterDescriptor(std::size_t inputLength,
                                                     std::size_t outputLength) {
    // Report lengths include the leading report ID byte, which Report Count leaves out: 20 gives
    // 19, 0 gives 0, and 300 is held to 255, the most a one-byte item can carry.
    const auto count = [](std::size_t length) {
        return static_cast<std::uint8_t>(std::min<std::size_t>(length > 0 ? length - 1 : 0, 255));
    };
    const std::uint8_t in = count(inputLength), out = count(outputLength);
    // Report Size and the logical range are global items and hold for all three reports. The
    // maximum takes the two-byte form because a single 0xFF would be read as -1.
    return {
        0x06, 0x00, 0xFF,  // Usage Page (vendor 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
        0x85, 0x01,        //   Report ID (1): status
        0x95, in,          //   Report Count
        0x09, 0x01,        //   Usage (1)
        0x81, 0x02,        //   Input (Data, Variable, Absolute)
        0x85, 0x02,        //   Report ID (2): register reply
        0x95, in,          //   Report Count
        0x09, 0x02,        //   Usage (2)
        0x81, 0x02,        //   Input (Data, Variable, Absolute)
        0x85, 0x01,        //   Report ID (1): commands
        0x95, out,         //   Report Count
        0x09, 0x03,        //   Usage (3)
        0x91, 0x02,        //   Output (Data, Variable, Absolute)
        0xC0,              // End Collection
    };
}

namespace {

// A file that is missing or cannot be read gives an empty string, so the caller sees absent data
// rather than an error.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str().substr(0, 65536);
}

}  // namespace

DeviceIdentity DefaultIdentity(const HidDeviceInfo& info, std::size_t inputLength,
                               std::size_t outputLength) {
    DeviceIdentity id;
    id.path = info.path;
    id.vendorId = info.vendorId;
    id.productId = info.productId;
    if (info.path.rfind("sim:", 0) == 0) {
        id.name = "Korvex Shifter (simulated)";
        id.phys = info.path;
        id.bus = 3;  // BUS_USB
        id.descriptor = SimulatedShifterDescriptor(inputLength, outputLength);
        return id;
    }
    // "/dev/hidraw4": what the kernel says of hidraw4 in sysfs.
    const std::size_t slash = info.path.rfind('/');
    const std::string node = info.path.substr(slash == std::string::npos ? 0 : slash + 1);
    // For any other path the identity keeps just the path and the enumerated ids; name, phys, bus
    // and descriptor stay at their defaults.
    if (node.rfind("hidraw", 0) != 0 || node.find("..") != std::string::npos) return id;
    const std::string dir = "/sys/class/hidraw/" + node + "/device/";
    const std::string raw = ReadSmallFile(dir + "report_descriptor");
    id.descriptor.assign(raw.begin(), raw.end());
    if (id.descriptor.size() > kMaxDescriptorBytes) id.descriptor.resize(kMaxDescriptorBytes);
    std::istringstream uevent(ReadSmallFile(dir + "uevent"));
    for (std::string line; std::getline(uevent, line);) {
        // Both keys are 9 characters long, equals sign included, so substr(9) is the value.
        if (line.rfind("HID_NAME=", 0) == 0) id.name = line.substr(9);
        if (line.rfind("HID_PHYS=", 0) == 0) id.phys = line.substr(9);
        unsigned bus = 0, vendor = 0, product = 0;
        // HID_ID=0003:00003A5E:0000C17B
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &vendor, &product) == 3) {
            // The example gives bus 3, vendor 0x3A5E and product 0xC17B. The ids are printed with
            // eight digits and keep their low 16 bits here, replacing those from the enumeration.
            id.bus = static_cast<std::uint16_t>(bus);
            id.vendorId = static_cast<std::uint16_t>(vendor);
            id.productId = static_cast<std::uint16_t>(product);
        }
    }
    return id;
}

std::uint64_t SteadyMicros() {
    using namespace std::chrono;
    // Set once, even if several threads make the first call together, so all callers share one
    // origin.
    static const steady_clock::time_point origin = steady_clock::now();
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now() - origin).count());
}

}  // namespace korvex::recording
