#include "umockdev/emulated_shifter.h"

#include "umockdev/raw_pty.h"

// clang-format off
#include <sys/ioctl.h>
#include <linux/hidraw.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace korvex::testing {

namespace {

// Taken by the ioctl handlers before they touch a shifter, and by the set-up
// after it: the testbed's worker thread runs the handlers, and how GLib
// hands work to it is invisible to the thread sanitizer (and this lock
// exists before that thread does).
std::mutex g_handlerLock;

// Takes ownership of a string GLib hands out.
std::string Owned(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string Hex4(unsigned value, bool upper) {
    char buf[8];
    std::snprintf(buf, sizeof buf, upper ? "%04X" : "%04x", value & 0xFFFF);
    return buf;
}

}  // namespace

Bytes NumberedDescriptor() {
    return {
        0x06, 0x00, 0xFF,              // Usage Page (vendor 0xFF00)
        0x09, 0x01,                    // Usage (1)
        0xA1, 0x01,                    // Collection (Application)
        0x15, 0x00, 0x26, 0xFF, 0x00,  //   Logical 0..255
        0x75, 0x08,                    //   Report Size (8)
        0x85, 0x01, 0x95, 0x0B,        //   Report ID 1, Count 11
        0x09, 0x01, 0x81, 0x02,        //   Input: status report
        0x85, 0x02, 0x95, 0x0B,        //   Report ID 2, Count 11
        0x09, 0x02, 0x81, 0x02,        //   Input: register reply
        0x85, 0x01, 0x95, 0x0B,        //   Report ID 1, Count 11
        0x09, 0x03, 0x91, 0x02,        //   Output: command
        0xC0,                          // End Collection
    };
}

Bytes UnnumberedDescriptor() {
    return {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // vendor page, application
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  // 0..255, 8 bits
        0x95, 0x0B, 0x09, 0x01, 0x81, 0x02,        // Input, 11 bytes
        0x95, 0x0B, 0x09, 0x03, 0x91, 0x02,        // Output, 11 bytes
        0xC0,
    };
}

Bytes TwoCollectionDescriptor() {
    Bytes d = NumberedDescriptor();
    const Bytes second = {
        0x06, 0x01, 0xFF, 0x09, 0x02, 0xA1, 0x01,  // vendor page 0xFF01, application
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  // 0..255, 8 bits
        0x85, 0x03, 0x95, 0x0F,                    // Report ID 3, Count 15
        0x09, 0x04, 0x81, 0x02,                    // Input
        0xC0,
    };
    d.insert(d.end(), second.begin(), second.end());
    return d;
}

// ---- testbed ---------------------------------------------------------------

Testbed::Testbed() : m_testbed(umockdev_testbed_new()) {
    if (!m_testbed) throw std::runtime_error("umockdev_testbed_new failed");
}

Testbed::~Testbed() { g_object_unref(m_testbed); }

std::string Testbed::Root() const { return Owned(umockdev_testbed_get_root_dir(m_testbed)); }

void Testbed::OpenToEveryone() {
    ::chmod(Root().c_str(), 0755);
    // umockdev's preload connects to a node's ioctl socket even when the
    // node's own permissions refuse the open: the refusal must be the node's.
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(Root() + "/ioctl", ignored)) {
        if (entry.is_socket(ignored)) ::chmod(entry.path().c_str(), 0777);
    }
}

// ---- one shifter -------------------------------------------------------------

EmulatedShifter::EmulatedShifter(Testbed& testbed, const NodeSpec& spec,
                                 std::shared_ptr<sim::SimulatedShifter> firmware)
    : m_testbed(testbed), m_spec(spec), m_firmware(std::move(firmware)) {
    Plug();
}

EmulatedShifter::~EmulatedShifter() { Unplug(); }

void EmulatedShifter::Plug() {
    UMockdevTestbed* tb = m_testbed.Get();
    const std::string port = "1-" + std::to_string(m_spec.usbPort);
    const std::string serial = "KS" + std::to_string(m_spec.usbPort);
    const std::string vid = Hex4(m_spec.vendorId, false);
    const std::string pid = Hex4(m_spec.productId, false);
    m_usbSysPath = Owned(umockdev_testbed_add_device(
        tb, "usb", port.c_str(), nullptr, "idVendor", vid.c_str(), "idProduct", pid.c_str(),
        "manufacturer", "Korvex", "product", "Korvex Shifter", "serial", serial.c_str(), nullptr,
        "DEVTYPE", "usb_device", nullptr));
    const std::string intf = Owned(umockdev_testbed_add_device(
        tb, "usb", (port + ":1.0").c_str(), m_usbSysPath.c_str(), "bInterfaceNumber", "00", nullptr,
        "DEVTYPE", "usb_interface", nullptr));
    const std::string hidName = "0003:" + Hex4(m_spec.vendorId, true) + ":" +
                                Hex4(m_spec.productId, true) + "." +
                                Hex4(static_cast<unsigned>(m_spec.hidNumber), true);
    const std::string hidId =
        "0003:0000" + Hex4(m_spec.vendorId, true) + ":0000" + Hex4(m_spec.productId, true);
    const std::string hid = Owned(umockdev_testbed_add_device(
        tb, "hid", hidName.c_str(), intf.c_str(), nullptr, "HID_ID", hidId.c_str(), "HID_NAME",
        "Korvex Shifter", "HID_UNIQ", serial.c_str(), nullptr));
    if (m_spec.descriptorInSysfs) {
        umockdev_testbed_set_attribute_binary(tb, hid.c_str(), "report_descriptor",
                                              const_cast<guint8*>(m_spec.descriptor.data()),
                                              static_cast<gint>(m_spec.descriptor.size()));
    }

    // The hidraw node; adding it sends its "add" event.
    const std::string node = "hidraw" + std::to_string(m_spec.hidraw);
    m_hidrawSysPath = hid + "/hidraw/" + node;
    const std::string record =
        "P: " + m_hidrawSysPath.substr(4) + "\nE: DEVNAME=/dev/" + node +
        "\nE: SUBSYSTEM=hidraw\nA: dev=245:" + std::to_string(m_spec.hidraw) + "\n\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(tb, record.c_str(), &error)) {
        const std::string why = error ? error->message : "?";
        g_clear_error(&error);
        throw std::runtime_error("cannot add " + node + ": " + why);
    }
    // umockdev makes no "device" link; hidapi and the host read the
    // descriptor through it.
    const std::string root = m_testbed.Root();
    ::symlink("../..", (root + m_hidrawSysPath + "/device").c_str());
    m_plugged = true;
    if (!m_spec.devNode) return;

    // The node: a PTY of our own, so a replug can get a new one on the same
    // path and the unplug can hang the old one up.
    // The terminal side stays open here too: a PTY whose terminal side
    // nobody holds reports a hang-up on the device side.
    const std::string name = OpenRawPty(m_master, m_terminal);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Kept from the programs a test starts: a program holding the device
    // side would never see the unplug hang its node up.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_terminal, F_SETFD, FD_CLOEXEC);
    m_terminalName = name;
    ::mkdir((root + "/dev").c_str(), 0755);
    ::symlink(name.c_str(), (root + Path()).c_str());
    {
        std::lock_guard lock(g_handlerLock);
        m_ioctlDescriptor = m_spec.descriptor;
    }

    m_ioctl = umockdev_ioctl_base_new();
    g_signal_connect(m_ioctl, "handle-ioctl", G_CALLBACK(&EmulatedShifter::OnIoctl), this);
    g_signal_connect(m_ioctl, "client-connected", G_CALLBACK(&EmulatedShifter::OnConnected), this);
    if (!umockdev_testbed_attach_ioctl(tb, Path().c_str(), m_ioctl, &error)) {
        const std::string why = error ? error->message : "?";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the ioctl handler: " + why);
    }
    m_stop = false;
    m_bridge = std::thread([this] { Bridge(); });
}

void EmulatedShifter::Unplug() {
    if (!m_plugged) return;
    m_plugged = false;
    UMockdevTestbed* tb = m_testbed.Get();
    // From here on the program's writes wait (a stopped terminal takes no
    // output) and end failed with the hang-up below, as a hidraw write to
    // a removed device fails: a write that returned before the drain below
    // reaches the device, and none returns between the drain and the
    // hang-up only to be thrown away with the PTY.
    if (m_terminal >= 0) ::tcflow(m_terminal, TCOOFF);
    if (m_bridge.joinable()) {
        m_stop = true;
        m_bridge.join();
    }
    // What the program wrote before the hang-up reaches the device, as a
    // hidraw write that returned has reached it: the PTY hands writes over
    // later than the program's write returns. The bridge's part of a report
    // goes first.
    if (m_master >= 0) {
        std::uint8_t buf[512];
        for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;) {
            m_incoming.insert(m_incoming.end(), buf, buf + n);
        }
        const std::size_t wireOut = m_spec.outputLength;
        for (std::size_t at = 0; at + wireOut <= m_incoming.size(); at += wireOut) {
            Deliver(Bytes(m_incoming.begin() + static_cast<long>(at),
                          m_incoming.begin() + static_cast<long>(at + wireOut)));
        }
        m_incoming.clear();
    }
    if (m_firmware) m_firmware->SetLinked(false);
    // The hang-up: what the program's open node sees when the kernel drops it.
    if (m_master >= 0) ::close(m_master);
    if (m_terminal >= 0) ::close(m_terminal);
    m_master = m_terminal = -1;
    umockdev_testbed_uevent(tb, m_hidrawSysPath.c_str(), "remove");
    if (m_ioctl) {
        umockdev_testbed_detach_ioctl(tb, Path().c_str(), nullptr);
        g_object_unref(m_ioctl);
        m_ioctl = nullptr;
        // Every handler that ran is over before this shifter goes.
        std::lock_guard lock(g_handlerLock);
    }
    // Children first: removing a parent leaves its children's class links.
    std::string path = m_hidrawSysPath;
    while (path.size() > m_usbSysPath.size()) {
        // ".../hidraw" is a plain folder, not a device.
        if (!path.ends_with("/hidraw")) umockdev_testbed_remove_device(tb, path.c_str());
        path.erase(path.rfind('/'));
    }
    umockdev_testbed_remove_device(tb, m_usbSysPath.c_str());
    ::unlink((m_testbed.Root() + Path()).c_str());
}

void EmulatedShifter::DenyAccess() {
    if (!m_terminalName.empty()) ::chmod(m_terminalName.c_str(), 0);
}

std::vector<Bytes> EmulatedShifter::DeviceReceived() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void EmulatedShifter::DeviceSend(Bytes report) {
    std::lock_guard lock(m_mutex);
    m_toSend.push_back(std::move(report));
}

void EmulatedShifter::WaitUntilQuiet() const {
    if (!m_bridge.joinable()) return;
    const std::uint64_t seen = m_quietPasses.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_quietPasses.load() < seen + 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void EmulatedShifter::Deliver(const Bytes& wire) {
    // hidraw hands the device the report as written; a leading 0 ("no
    // report number") is not sent.
    Bytes device = wire;
    if (!m_spec.numbered && !device.empty() && device[0] == 0) device.erase(device.begin());
    if (m_firmware) {
        m_firmware->ReceiveOutputReport(device);
    } else {
        std::lock_guard lock(m_mutex);
        m_received.push_back(device);
    }
    ++m_receivedCount;
}

void EmulatedShifter::Bridge() {
    // Every write of the program is one whole output report of the slot's
    // length (hidapi passes it to write() unchanged).
    const std::size_t wireOut = m_spec.outputLength;
    Bytes& incoming = m_incoming;
    Bytes pending;  // the report being written, what is left of it
    bool linked = false;
    while (!m_stop.load()) {
        pollfd p{m_master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, 1) == 0 && pending.empty()) ++m_quietPasses;

        std::uint8_t buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) incoming.insert(incoming.end(), buf, buf + n);
        while (incoming.size() >= wireOut) {
            Deliver(Bytes(incoming.begin(), incoming.begin() + static_cast<long>(wireOut)));
            incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(wireOut));
        }

        // Status reports flow from the first open until the unplug.
        if (m_firmware && !linked && m_opens.load() > 0) {
            m_firmware->SetLinked(true);
            linked = true;
        }
        if (pending.empty()) {
            std::optional<Bytes> next;
            if (m_firmware) {
                next = m_firmware->TakeDueReport();
            } else {
                std::lock_guard lock(m_mutex);
                if (!m_toSend.empty()) {
                    next = std::move(m_toSend.front());
                    m_toSend.pop_front();
                }
            }
            if (next) {
                // On the wire: the id byte only when the descriptor numbers
                // reports; as long as the descriptor says.
                pending = std::move(*next);
                if (m_firmware) pending.resize(m_spec.inputLength, 0);
                if (!m_spec.numbered && m_firmware && !pending.empty()) {
                    pending.erase(pending.begin());
                }
            }
        }
        if (!pending.empty()) {
            const ssize_t w = ::write(m_master, pending.data(), pending.size());
            if (w > 0) pending.erase(pending.begin(), pending.begin() + w);
        }
    }
}

int EmulatedShifter::OnIoctl(UMockdevIoctlBase*, void* clientPtr, void* selfPtr) {
    auto* client = static_cast<UMockdevIoctlClient*>(clientPtr);
    auto* self = static_cast<EmulatedShifter*>(selfPtr);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    std::lock_guard lock(g_handlerLock);
    const Bytes& descriptor = self->m_ioctlDescriptor;
    if (request == HIDIOCGRDESCSIZE) {
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
        if (data) {
            const int size = static_cast<int>(descriptor.size());
            std::memcpy(data->data, &size, sizeof size);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
    } else if (request == HIDIOCGRDESC) {
        UMockdevIoctlData* data =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
        if (data) {
            auto* desc = reinterpret_cast<hidraw_report_descriptor*>(data->data);
            const std::size_t n = std::min<std::size_t>(desc->size, descriptor.size());
            std::memcpy(desc->value, descriptor.data(), n);
            ++self->m_descriptorReads;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
    }
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
}

void EmulatedShifter::OnConnected(UMockdevIoctlBase*, void*, void* selfPtr) {
    std::lock_guard lock(g_handlerLock);
    ++static_cast<EmulatedShifter*>(selfPtr)->m_opens;
}

}  // namespace korvex::testing
