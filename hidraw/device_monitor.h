#pragma once
// Device-change notifications for hidraw nodes: a libudev monitor when udev
// runs, else a watch on /dev, else a rescan of the matching nodes. Both are driven by the caller's
// event loop (the window watches Fd() and ticks the rescan every second), so
// this stays free of any toolkit. User-interface thread only: libudev objects
// stay on the thread that made them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid_host.h"

struct udev;
struct udev_monitor;

namespace korvex::hid {

// Whether a udev daemon runs here (its control socket exists). Without one a
// monitor opens but never hears anything.
bool UdevDaemonRunning(const std::string& controlPath = "/run/udev/control");

class UdevMonitor {
public:
    // Null when libudev cannot make a monitor.
    static std::unique_ptr<UdevMonitor> Create();
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // Becomes readable when events wait.
    int Fd() const;
    // Takes every waiting event; true when at least one hidraw node came or
    // went (or changed).
    bool Drain();

private:
    UdevMonitor(udev* u, udev_monitor* m) : m_udev(u), m_monitor(m) {}
    udev* m_udev;
    udev_monitor* m_monitor;
};

// Without udevd, the folder of the device nodes (/dev), which the kernel's
// devtmpfs changes as hidraw nodes come and go, watched through inotify:
// readable only when something there changed, so an idle program is never
// woken. A node goes from the folder a moment before its sysfs entry, so a
// look at the devices right after a removal may still list it.
class NodeFolderMonitor {
public:
    // Null when the folder cannot be watched.
    static std::unique_ptr<NodeFolderMonitor> Create(const std::string& folder = "/dev");
    ~NodeFolderMonitor();
    NodeFolderMonitor(const NodeFolderMonitor&) = delete;
    NodeFolderMonitor& operator=(const NodeFolderMonitor&) = delete;

    // Becomes readable when events wait.
    int Fd() const { return m_fd; }
    // Takes every waiting event; true when a hidraw node came, went or
    // changed its mode or owner, or events were lost.
    bool Drain();

private:
    explicit NodeFolderMonitor(int fd) : m_fd(fd) {}
    int m_fd;
};

// What tells one plugged-in hidraw node from another: its path and the
// sysfs device behind it ("/dev/hidraw0 /sys/devices/.../0003:3A5E:C17B.0007/
// hidraw/hidraw0"). The kernel numbers every HID device it adds afresh, so a
// device pulled and plugged back in gets a new identity even when it gets the
// same /dev/hidrawN again. A path whose sysfs entry cannot be resolved is its
// own identity. sysRoot is where sysfs is mounted.
std::string NodeIdentity(const std::string& path, const std::string& sysRoot = "/sys");

// The identities of the attached devices with this vendor and product id.
std::vector<std::string> ScanNodeIdentities(HidHost& host, std::uint16_t vendorId,
                                            std::uint16_t productId);

// The polling fallback: rescans and compares the set of node identities
// (ScanNodeIdentities), so a replug between two polls that lands on the
// same path still counts as a change.
class NodeSetWatcher {
public:
    explicit NodeSetWatcher(std::function<std::vector<std::string>()> scan);
    // Rescans; true when the set differs from the previous scan (order and
    // repeats do not matter). The first call only records the set.
    bool Poll();

private:
    std::function<std::vector<std::string>()> m_scan;
    std::vector<std::string> m_last;
    bool m_primed = false;
};

}  // namespace korvex::hid
