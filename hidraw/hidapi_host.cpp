/*
 * Lists HID devices through hidapi and opens one as a device with two handles: its own reader for
 * input and hidapi for output. Open checks the node name, access, report descriptor and lock
 * before it opens either handle, and the first failure ends the attempt with a reason. The
 * descriptor's report lengths decide how byte 0 is treated when reading and writing. Once a read
 * or write finds the node gone, a shared flag makes later ones answer Disconnected without
 * touching the handles.
 */
#include "hidraw/hidapi_host.h"

#include <fcntl.h>
#include <hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string_view>

#include "hidraw/node_lock.h"
#include "hidraw/node_reader.h"
#include "link/read_interrupt.h"

namespace korvex::hid {

namespace {

// Keeps ASCII and turns every other character into '?', which is enough for an error message; null
// gives an empty string.
std::string Narrow(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// Asked after a failed read or write, to tell an unplugged device from an ordinary I/O error.
bool NodeGone(const std::string& path) { return ::access(path.c_str(), F_OK) != 0; }

// Reads go straight to the node (NodeReader), so a stop request can end a
// waiting read; writes go through hidapi.
class HidapiDevice final : public HidDevice, public ReadInterrupt {
public:
    HidapiDevice(std::unique_ptr<NodeLock> lock, std::string path,
                 std::unique_ptr<NodeReader> reader, hid_device* writer,
                 const ReportLengths& lengths)
        : m_lock(std::move(lock)),
          m_path(std::move(path)),
          m_reader(std::move(reader)),
          m_writer(writer),
          m_lengths(lengths) {}
    // The body runs before the members are destroyed, and those go in reverse order of
    // declaration: the writer closes first, then the reader, and the lock is released last.
    ~HidapiDevice() override { hid_close(m_writer); }

    std::size_t InputReportLength() const override { return m_lengths.input; }
    std::size_t OutputReportLength() const override { return m_lengths.output; }

    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        if (m_gone.load(std::memory_order_acquire)) return {HidStatus::Disconnected, 0};
        if (buf.empty()) return {HidStatus::Error, 0};
        // The program's reports always carry the id in byte 0; a device
        // without numbered reports sends them without it.
        const std::size_t skip = m_lengths.usesReportIds ? 0 : 1;
        // For an unnumbered device the data lands one byte in, behind a zero id, and the returned
        // count includes that byte: 64 bytes read are reported as 65. A one-byte buffer leaves no
        // room for data and is an error.
        if (skip) buf[0] = 0;
        if (buf.size() <= skip) return {HidStatus::Error, 0};
        const NodeReader::Outcome got = m_reader->Read(buf.subspan(skip), timeoutMs);
        switch (got.result) {
            case NodeReader::Result::Report:
                return {HidStatus::Ok, got.bytes + skip};
            case NodeReader::Result::Timeout:
            // To the caller an interrupted read looks like a timeout: no data, and the device is
            // not marked as gone.
            case NodeReader::Result::Interrupted:
                return {HidStatus::Timeout, 0};
            case NodeReader::Result::Gone:
                break;
            case NodeReader::Result::Error:
                // With the node still present this is a plain error and the next read tries again;
                // with the node missing it is handled as an unplug.
                if (!NodeGone(m_path)) return {HidStatus::Error, 0};
                break;
        }
        m_gone.store(true, std::memory_order_release);
        return {HidStatus::Disconnected, 0};
    }

    void InterruptReads() override { m_reader->Interrupt(); }
    void ResumeReads() override { m_reader->Resume(); }

    HidIo Write(std::span<const std::uint8_t> report) override {
        if (m_gone.load(std::memory_order_acquire)) return {HidStatus::Disconnected, 0};
        if (report.empty()) return {HidStatus::Error, 0};
        // hidraw takes byte 0 as the report number; 0 means "unnumbered".
        const std::uint8_t* data = report.data();
        std::size_t size = report.size();
        std::vector<std::uint8_t> copy;
        // The caller's report is read-only, so a nonzero id is cleared in a copy; a report that
        // already fits is sent without copying.
        if (!m_lengths.usesReportIds && report[0] != 0) {
            copy.assign(report.begin(), report.end());
            copy[0] = 0;
            data = copy.data();
        }
        const int n = hid_write(m_writer, data, size);
        // Only a complete write counts as success; a short one ends as an error that carries the
        // number of bytes written.
        if (n >= 0 && static_cast<std::size_t>(n) == size) return {HidStatus::Ok, size};
        const int err = errno;
        if (err == ENODEV || NodeGone(m_path)) {
            m_gone.store(true, std::memory_order_release);
            return {HidStatus::Disconnected, 0};
        }
        return {HidStatus::Error, n > 0 ? static_cast<std::size_t>(n) : 0};
    }

private:
    // Held as long as the device lives, released after both handles close.
    std::unique_ptr<NodeLock> m_lock;
    std::string m_path;
    std::unique_ptr<NodeReader> m_reader;
    hid_device* m_writer;
    ReportLengths m_lengths;
    // Never cleared, so a device that was plugged back in needs a new Open. Atomic, so a loss seen
    // by a read also stops writes on another thread.
    std::atomic<bool> m_gone{false};
};

}  // namespace

// Accepts the prefix followed by one to six digits and nothing else: "/dev/hidraw12" gives
// "hidraw12", while "/dev/hidraw" and "/dev/hidraw1a" give nothing. Callers join the name into
// sysfs paths, so it must not contain a slash.
std::optional<std::string> HidrawNodeName(const std::string& path) {
    constexpr std::string_view kPrefix = "/dev/hidraw";
    if (path.size() <= kPrefix.size() || path.compare(0, kPrefix.size(), kPrefix) != 0) {
        return std::nullopt;
    }
    if (path.size() - kPrefix.size() > 6) return std::nullopt;
    for (std::size_t i = kPrefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return std::nullopt;
    }
    return path.substr(5);  // without "/dev/"
}

// Tries sysfs first, which does not need the device node opened, and falls back to asking the node
// by ioctl. An empty result means that neither gave a usable descriptor.
std::vector<std::uint8_t> ReadReportDescriptor(const std::string& path) {
    const auto node = HidrawNodeName(path);
    if (!node) return {};
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in("/sys/class/hidraw/" + *node + "/device/report_descriptor",
                         std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The kernel caps descriptors at HID_MAX_DESCRIPTOR_SIZE.
            if (!bytes.empty() && bytes.size() <= HID_MAX_DESCRIPTOR_SIZE) return bytes;
        }
    }
    // Drops an oversized sysfs result, so that a failing fallback returns an empty vector.
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    int size = 0;
    // The size has to be asked first, because the second ioctl copies as many bytes as desc.size
    // says; the upper bound is the size of the value array.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor desc{};
        desc.size = static_cast<__u32>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &desc) == 0) bytes.assign(desc.value, desc.value + size);
    }
    ::close(fd);
    return bytes;
}

// Keeps the first entry for each path and the order of the list. hidapi can list one node several
// times, once for each usage it declares.
std::vector<HidDeviceInfo> DedupePaths(std::vector<HidDeviceInfo> devices) {
    std::set<std::string> seen;
    std::vector<HidDeviceInfo> out;
    for (auto& d : devices) {
        if (seen.insert(d.path).second) out.push_back(std::move(d));
    }
    return out;
}

// hid_init and hid_exit act on the whole process, so devices should be closed before the host is
// destroyed.
HidapiHost::HidapiHost() { hid_init(); }

HidapiHost::~HidapiHost() { hid_exit(); }

std::vector<HidDeviceInfo> HidapiHost::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    // hidapi takes an id of 0 as "any", so 0 for both lists every HID device.
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path) continue;
        found.push_back(HidDeviceInfo{d->path, d->vendor_id, d->product_id});
    }
    hid_free_enumeration(list);
    return DedupePaths(std::move(found));
}

// result.device stays null until the last step, so the early returns hand back a reason and no
// device.
HidOpenResult HidapiHost::Open(const std::string& path) {
    HidOpenResult result;
    if (!HidrawNodeName(path)) {
        result.error = "not a hidraw device node: " + path;
        return result;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        // Kept at once, because building the message could change errno.
        const int err = errno;
        if (err == EACCES || err == EPERM) {
            result.permissionDenied = true;
            result.error = "no permission to open " + path;
        } else {
            result.error = path + ": " + std::strerror(err);
        }
        return result;
    }

    const std::vector<std::uint8_t> descriptor = ReadReportDescriptor(path);
    if (descriptor.empty()) {
        result.error = "cannot read the report descriptor of " + path;
        return result;
    }
    const DescriptorResult parsed = ParseReportLengths(descriptor);
    if (!parsed.ok) {
        result.error = "malformed report descriptor of " + path + ": " + parsed.error;
        return result;
    }

    // One program per shifter: refused before anything is sent to it.
    NodeLock::Refusal refused;
    // From here on the early returns release the lock by themselves, as it is owned by this local.
    std::unique_ptr<NodeLock> lock = NodeLock::Take(path, refused);
    if (!lock) {
        result.inUse = refused.inUse;
        result.error = refused.message;
        return result;
    }

    // hidapi's open also checks that this is a hidraw node (descriptor-size
    // ioctl) before the reader opens it on its own.
    hid_device* writer = hid_open_path(path.c_str());
    if (!writer) {
        result.error = "cannot open " + path + ": " + Narrow(hid_error(nullptr));
        return result;
    }
    std::string why;
    std::unique_ptr<NodeReader> reader = NodeReader::Open(path, why);
    if (!reader) {
        result.error = "cannot open " + path + " for reading: " + why;
        // The writer is still a bare handle here and has to be closed by hand; after the next step
        // the device closes it.
        hid_close(writer);
        return result;
    }
    result.device = std::make_unique<HidapiDevice>(std::move(lock), path, std::move(reader), writer,
                                                   parsed.lengths);
    return result;
}

}  // namespace korvex::hid
