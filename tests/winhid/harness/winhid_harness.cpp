// The Windows HID host's test under wine, against a shifter umockdev
// emulates: this Linux program (run under umockdev-wrapper) makes the
// testbed, plugs the shifter, starts the Windows test program under wine and
// plays the device until that program ends; its status is the harness's.
//
// wine's HID bus reads hidraw nodes through udev, so its processes must start
// inside this testbed: the prefix's wineserver is ended first, and again at
// the end. The ioctl handler is attached before the node's "add" event, as
// wine opens the node at once and drops a device whose descriptor request
// fails. One report per read of the node: wine's driver takes what one read
// gives as one report.
//
// The shifter is a composite device: interface 0 is its vendor collection
// (hidraw0), interface 1 the joystick games read (hidraw1: 11 buttons, X
// 0..255, Y -32768..32767, no report id) and interface 2 a gamepad
// (hidraw2: 4 buttons in report 1, Z -127..127 in report 2), all with the
// same serial number.
//
// The device answers the test program's output reports (report 1):
//   [1, 0x10, data...]  echo: input report 2 with the same data
//   [1, 0x11]           a status report: input report 1, bytes 2.. = 0xA5
//   [1, 0x20]           unplug after 300 ms, plug back in 1.5 s later
//   [1, 0x30]           the joystick and the gamepad play their recorded
//                       reports (kJoystickPlay, kGamepadPlay)
// Usage: winhid_harness PREFIX WINE WINESERVER PROGRAM [ARGS...]
//
// clang-format off
#include <sys/ioctl.h>
#include <linux/hidraw.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReport = 12;  // id byte and 11 data bytes, each way

const Bytes kDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,        // vendor page 0xFF00, application
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,        // 0..255, 8 bits
    0x85, 0x01, 0x95, 0x0B, 0x09, 0x01, 0x81, 0x02,  // report 1: input, 11 bytes
    0x85, 0x02, 0x95, 0x0B, 0x09, 0x02, 0x81, 0x02,  // report 2: input, 11 bytes
    0x85, 0x01, 0x95, 0x0B, 0x09, 0x03, 0x91, 0x02,  // report 1: output, 11 bytes
    0xC0,
};

const Bytes kJoystickDescriptor = {
    0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,  // generic desktop, joystick
    0x05, 0x09, 0x19, 0x01, 0x29, 0x0B,  // buttons 1..11
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x0B,
    0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03,  // padding to the byte
    0x05, 0x01, 0x09, 0x30, 0x15, 0x00, 0x26, 0xFF,
    0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,  // X: 0..255
    0x09, 0x31, 0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F,
    0x75, 0x10, 0x95, 0x01, 0x81, 0x02,  // Y: -32768..32767
    0xC0,
};

// Recorded joystick reports: buttons 1-8, buttons 9-11, X, Y (little-endian).
const std::vector<Bytes> kJoystickPlay = {
    {0x00, 0x00, 0x80, 0x00, 0x00},  // rest: X 128, Y 0
    {0x04, 0x00, 0xC8, 0x18, 0xFC},  // button 3, X 200, Y -1000
    {0x00, 0x04, 0xC8, 0x18, 0xFC},  // button 3 up, button 11 down
    {0x00, 0x00, 0x80, 0x00, 0x00},  // rest again
};

// A gamepad whose buttons and axis come in two numbered reports: a report
// of one says nothing of the other's controls.
const Bytes kGamepadDescriptor = {
    0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,              // generic desktop, gamepad
    0x85, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x04,  // report 1: buttons 1..4
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x04,
    0x81, 0x02, 0x75, 0x04, 0x95, 0x01, 0x81, 0x03,  // padding to the byte
    0x85, 0x02, 0x05, 0x01, 0x09, 0x32, 0x15, 0x81,
    0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,  // report 2: Z -127..127
    0xC0,
};

const std::vector<Bytes> kGamepadPlay = {
    {0x01, 0x01},  // button 1
    {0x02, 0x9C},  // Z -100, button 1 still down
    {0x01, 0x00},  // button 1 up
    {0x02, 0x00},  // Z 0
};

// A node's answers to the hidraw requests.
struct NodeInfo {
    const Bytes* descriptor;
    const char* phys;
    int gapMs;  // between two reports sent, so that wine reads each alone
};
const NodeInfo kVendorNode{&kDescriptor, "usb-0000:00:14.0-1/input0", 0};
const NodeInfo kJoystickNode{&kJoystickDescriptor, "usb-0000:00:14.0-1/input1", 20};
const NodeInfo kGamepadNode{&kGamepadDescriptor, "usb-0000:00:14.0-1/input2", 20};

std::string Owned(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "winhid_harness: %s\n", what.c_str());
    std::exit(2);
}

bool CopyString(UMockdevIoctlClient* client, UMockdevIoctlData* arg, const char* text) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    const std::size_t room = _IOC_SIZE(request);
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, room, nullptr);
    if (!data) return false;
    const std::size_t n = std::min(room, std::strlen(text) + 1);
    std::memcpy(data->data, text, n);
    umockdev_ioctl_client_complete(client, static_cast<glong>(n), 0);
    return true;
}

gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
    const NodeInfo& node = *static_cast<const NodeInfo*>(user);
    const Bytes& descriptor = *node.descriptor;
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    if (request == HIDIOCGRDESCSIZE) {
        if (auto* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr)) {
            const int size = static_cast<int>(descriptor.size());
            std::memcpy(data->data, &size, sizeof size);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
    } else if (request == HIDIOCGRDESC) {
        if (auto* data =
                umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr)) {
            auto* desc = reinterpret_cast<hidraw_report_descriptor*>(data->data);
            const std::size_t n = std::min<std::size_t>(desc->size, descriptor.size());
            std::memcpy(desc->value, descriptor.data(), n);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
    } else if (request == HIDIOCGRAWINFO) {
        if (auto* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), nullptr)) {
            const hidraw_devinfo info{3 /* BUS_USB */, 0x3A5E, static_cast<__s16>(0xC17B)};
            std::memcpy(data->data, &info, sizeof info);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
    } else if (_IOC_TYPE(request) == 'H' && _IOC_NR(request) == 0x04) {
        if (CopyString(client, arg, "Korvex Shifter")) return TRUE;
    } else if (_IOC_TYPE(request) == 'H' && _IOC_NR(request) == 0x05) {
        if (CopyString(client, arg, node.phys)) return TRUE;
    } else if (_IOC_TYPE(request) == 'H' && _IOC_NR(request) == 0x08) {
        if (CopyString(client, arg, "KS1")) return TRUE;
    }
    if (std::getenv("WINHID_HARNESS_VERBOSE")) {
        std::fprintf(stderr, "winhid_harness: unanswered ioctl 0x%lx\n", request);
    }
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
}

// One hidraw node of the shifter: its sysfs device, its node (a PTY in raw
// mode) and the ioctl handler on the node, which answers for info.
class Node {
public:
    Node(UMockdevTestbed* testbed, const NodeInfo& info) : m_testbed(testbed), m_info(info) {}
    ~Node() { Unplug(); }

    void Plug(const std::string& usb, int interface, int hidNumber) {
        char intfName[32];
        std::snprintf(intfName, sizeof intfName, "1-1:1.%d", interface);
        char number[8];
        std::snprintf(number, sizeof number, "%02d", interface);
        const std::string intf = Owned(
            umockdev_testbed_add_device(m_testbed, "usb", intfName, usb.c_str(), "bInterfaceNumber",
                                        number, nullptr, "DEVTYPE", "usb_interface", nullptr));
        char name[32];
        std::snprintf(name, sizeof name, "0003:3A5E:C17B.%04X", hidNumber);
        const std::string hid = Owned(umockdev_testbed_add_device(
            m_testbed, "hid", name, intf.c_str(), nullptr, "HID_ID", "0003:00003A5E:0000C17B",
            "HID_NAME", "Korvex Shifter", "HID_UNIQ", "KS1", nullptr));
        const Bytes& descriptor = *m_info.descriptor;
        umockdev_testbed_set_attribute_binary(m_testbed, hid.c_str(), "report_descriptor",
                                              const_cast<guint8*>(descriptor.data()),
                                              static_cast<gint>(descriptor.size()));
        const std::string node = "hidraw" + std::to_string(interface);
        m_dev = "/dev/" + node;
        m_hidraw = hid + "/hidraw/" + node;
        m_top = intf;

        char pts[256] = {};
        if (::openpty(&m_master, &m_terminal, pts, nullptr, nullptr) != 0) Fail("openpty");
        termios raw{};
        ::tcgetattr(m_master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_master, TCSANOW, &raw);
        ::tcsetattr(m_terminal, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        const std::string root = Owned(umockdev_testbed_get_root_dir(m_testbed));
        ::mkdir((root + "/dev").c_str(), 0755);
        ::unlink((root + m_dev).c_str());
        ::symlink(pts, (root + m_dev).c_str());

        // Before the add event: wine opens the node at once.
        m_ioctl = umockdev_ioctl_base_new();
        g_signal_connect(m_ioctl, "handle-ioctl", G_CALLBACK(&OnIoctl),
                         const_cast<NodeInfo*>(&m_info));
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(m_testbed, m_dev.c_str(), m_ioctl, &error)) {
            Fail("attach ioctl: " + std::string(error ? error->message : "?"));
        }
        const std::string record =
            "P: " + m_hidraw.substr(4) + "\nE: DEVNAME=" + m_dev +
            "\nE: SUBSYSTEM=hidraw\nA: dev=245:" + std::to_string(interface) + "\n\n";
        if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
            Fail("add " + node + ": " + (error ? error->message : "?"));
        }
        ::symlink("../..", (root + m_hidraw + "/device").c_str());
        m_plugged = true;
    }

    void Unplug() {
        if (!m_plugged) return;
        m_plugged = false;
        ::close(m_master);
        ::close(m_terminal);
        m_master = m_terminal = -1;
        m_toSend.clear();
        umockdev_testbed_uevent(m_testbed, m_hidraw.c_str(), "remove");
        umockdev_testbed_detach_ioctl(m_testbed, m_dev.c_str(), nullptr);
        g_object_unref(m_ioctl);
        m_ioctl = nullptr;
        std::string path = m_hidraw;
        while (path.size() >= m_top.size()) {
            if (!path.ends_with("/hidraw")) umockdev_testbed_remove_device(m_testbed, path.c_str());
            path.erase(path.rfind('/'));
        }
    }

    // What the program wrote since the last call.
    void Take(Bytes& incoming) {
        std::uint8_t buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) incoming.insert(incoming.end(), buf, buf + n);
    }
    void Queue(const Bytes& report) { m_toSend.push_back(report); }
    // At most one report per pass: wine takes what one read gives as one.
    void SendOne() {
        const auto now = Clock::now();
        if (m_toSend.empty() || now < m_nextSend) return;
        const Bytes& next = m_toSend.front();
        if (::write(m_master, next.data(), next.size()) == static_cast<ssize_t>(next.size())) {
            m_toSend.pop_front();
            m_nextSend = now + std::chrono::milliseconds(m_info.gapMs);
        }
    }

private:
    UMockdevTestbed* m_testbed;
    const NodeInfo& m_info;
    std::string m_dev;
    std::string m_top;  // the node's interface
    std::string m_hidraw;
    UMockdevIoctlBase* m_ioctl = nullptr;
    int m_master = -1;
    int m_terminal = -1;
    bool m_plugged = false;
    std::deque<Bytes> m_toSend;
    Clock::time_point m_nextSend{};
};

// The shifter: its USB device, its vendor node and its joystick node.
class Shifter {
public:
    explicit Shifter(UMockdevTestbed* testbed)
        : m_testbed(testbed),
          m_vendor(testbed, kVendorNode),
          m_joystick(testbed, kJoystickNode),
          m_gamepad(testbed, kGamepadNode) {}
    ~Shifter() { Unplug(); }

    // wine's bus loses a device added while it still removes (or adds) one
    // of the same ids: a replug, while wine runs, comes a node at a time.
    void Plug(int hidNumber, bool wineRuns) {
        m_usb = Owned(umockdev_testbed_add_device(
            m_testbed, "usb", "1-1", nullptr, "idVendor", "3a5e", "idProduct", "c17b",
            "manufacturer", "Korvex", "product", "Korvex Shifter", "serial", "KS1", nullptr,
            "DEVTYPE", "usb_device", "PRODUCT", "3a5e/c17b/100", nullptr));
        m_vendor.Plug(m_usb, 0, hidNumber);
        if (wineRuns) std::this_thread::sleep_for(kWineSettles);
        m_joystick.Plug(m_usb, 1, hidNumber + 0x100);
        if (wineRuns) std::this_thread::sleep_for(kWineSettles);
        m_gamepad.Plug(m_usb, 2, hidNumber + 0x200);
        m_plugged = true;
    }

    void Unplug() {
        if (!m_plugged) return;
        m_plugged = false;
        m_gamepad.Unplug();
        std::this_thread::sleep_for(kWineSettles);
        m_joystick.Unplug();
        std::this_thread::sleep_for(kWineSettles);
        m_vendor.Unplug();
        umockdev_testbed_remove_device(m_testbed, m_usb.c_str());
    }

    bool Plugged() const { return m_plugged; }

    // One pass: takes what the program wrote, answers it, sends at most one
    // report on each node. False when asked to unplug.
    bool Serve(Bytes& incoming) {
        m_vendor.Take(incoming);
        bool unplug = false;
        while (incoming.size() >= kReport) {
            const Bytes report(incoming.begin(), incoming.begin() + kReport);
            incoming.erase(incoming.begin(), incoming.begin() + kReport);
            if (report[0] != 1) continue;
            if (report[1] == 0x10) {
                Bytes reply = report;
                reply[0] = 2;
                m_vendor.Queue(reply);
            } else if (report[1] == 0x11) {
                Bytes status(kReport, 0xA5);
                status[0] = 1;
                m_vendor.Queue(status);
            } else if (report[1] == 0x20) {
                unplug = true;
            } else if (report[1] == 0x30) {
                for (const Bytes& r : kJoystickPlay) m_joystick.Queue(r);
                for (const Bytes& r : kGamepadPlay) m_gamepad.Queue(r);
            }
        }
        m_vendor.SendOne();
        m_joystick.SendOne();
        m_gamepad.SendOne();
        return !unplug;
    }

private:
    static constexpr std::chrono::milliseconds kWineSettles{500};

    UMockdevTestbed* m_testbed;
    std::string m_usb;
    Node m_vendor;
    Node m_joystick;
    Node m_gamepad;
    bool m_plugged = false;
};

void EndWineserver(const char* wineserver) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp(wineserver, wineserver, "-k", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) Fail("usage: winhid_harness PREFIX WINE WINESERVER PROGRAM [ARGS...]");
    ::setenv("WINEPREFIX", argv[1], 1);
    if (!std::getenv("WINEDEBUG")) ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    EndWineserver(argv[3]);

    UMockdevTestbed* testbed = umockdev_testbed_new();
    if (!testbed) Fail("umockdev_testbed_new");
    int status = 2;
    {
        Shifter shifter(testbed);
        int hidNumber = 1;
        shifter.Plug(hidNumber, false);

        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<char*> args(argv + 2, argv + argc);
            args.erase(args.begin() + 1);  // the wineserver
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        Bytes incoming;
        // Clock::time_point::max(): nothing planned.
        constexpr Clock::time_point kNever = Clock::time_point::max();
        Clock::time_point unplugAt = kNever, plugAt = kNever;
        for (;;) {
            int childStatus = 0;
            if (::waitpid(child, &childStatus, WNOHANG) == child) {
                status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 2;
                break;
            }
            const auto now = Clock::now();
            if (shifter.Plugged() && !shifter.Serve(incoming)) {
                unplugAt = now + std::chrono::milliseconds(300);
            }
            if (now >= unplugAt) {
                unplugAt = kNever;
                shifter.Unplug();
                incoming.clear();
                plugAt = now + std::chrono::milliseconds(1500);
            }
            if (now >= plugAt) {
                plugAt = kNever;
                shifter.Plug(++hidNumber, true);
            }
            // One report per read of the node.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EndWineserver(argv[3]);
    }
    g_object_unref(testbed);
    return status;
}
