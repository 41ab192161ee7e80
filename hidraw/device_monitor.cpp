/*
 * Three ways to learn that hidraw nodes changed, each ending in a yes or no for the caller's event
 * loop. UdevMonitor and NodeFolderMonitor wrap a descriptor: the loop waits on it, then Drain
 * empties the queue and tells whether something relevant was in it. NodeSetWatcher has no
 * descriptor and compares successive scans, whose entries ScanNodeIdentities builds through
 * NodeIdentity. No answer says which device changed, so the caller has to look at the devices
 * again.
 */
#include "hidraw/device_monitor.h"

#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "hidraw/hidapi_host.h"

namespace korvex::hid {

bool UdevDaemonRunning(const std::string& controlPath) {
    return ::access(controlPath.c_str(), F_OK) == 0;
}

std::unique_ptr<UdevMonitor> UdevMonitor::Create() {
    udev* u = udev_new();
    if (!u) return nullptr;
    // The "udev" source delivers events after the daemon has processed its rules, unlike "kernel",
    // so a node's permissions are already set when its event arrives.
    udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
    if (!m) {
        udev_unref(u);
        return nullptr;
    }
    // Receiving starts before any enumeration, so nothing falls in between.
    if (udev_monitor_filter_add_match_subsystem_devtype(m, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m) < 0) {
        udev_monitor_unref(m);
        udev_unref(u);
        return nullptr;
    }
    return std::unique_ptr<UdevMonitor>(new UdevMonitor(u, m));
}

UdevMonitor::~UdevMonitor() {
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

int UdevMonitor::Fd() const { return udev_monitor_get_fd(m_monitor); }

bool UdevMonitor::Drain() {
    bool any = false;
    // Each received device is a reference of ours to release. The loop runs until nothing waits,
    // or Fd() would stay readable.
    while (udev_device* d = udev_monitor_receive_device(m_monitor)) {
        any = true;
        udev_device_unref(d);
    }
    return any;
}

std::unique_ptr<NodeFolderMonitor> NodeFolderMonitor::Create(const std::string& folder) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    constexpr std::uint32_t kEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;
    if (::inotify_add_watch(fd, folder.c_str(), kEvents | IN_ONLYDIR) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<NodeFolderMonitor>(new NodeFolderMonitor(fd));
}

NodeFolderMonitor::~NodeFolderMonitor() { ::close(m_fd); }

bool NodeFolderMonitor::Drain() {
    bool any = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EAGAIN: all taken
        // Records vary in length: "hidraw3" is stored in a name field padded to 16 bytes, so the
        // next record starts 16 + 16 = 32 bytes on. strnlen cuts the padding off the name.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event e;
            std::memcpy(&e, buf + at, sizeof e);
            const char* name = buf + at + sizeof e;
            const std::string_view node(name, e.len > 0 ? ::strnlen(name, e.len) : 0);
            // A lost event, or the folder itself gone, may have hidden a node.
            if ((e.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_IGNORED)) != 0 ||
                node.rfind("hidraw", 0) == 0) {
                any = true;
            }
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
    }
    return any;
}

std::string NodeIdentity(const std::string& path, const std::string& sysRoot) {
    const auto node = HidrawNodeName(path);
    if (!node) return path;
    const std::string link = sysRoot + "/class/hidraw/" + *node;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(link.c_str(), nullptr),
                                                         &std::free);
    // The link is missing once the device has left sysfs; the bare path still gives the caller
    // something to compare.
    if (!resolved) return path;
    return path + " " + resolved.get();
}

std::vector<std::string> ScanNodeIdentities(HidHost& host, std::uint16_t vendorId,
                                            std::uint16_t productId) {
    std::vector<std::string> out;
    for (const HidDeviceInfo& d : host.Enumerate(vendorId, productId)) {
        out.push_back(NodeIdentity(d.path));
    }
    return out;
}

NodeSetWatcher::NodeSetWatcher(std::function<std::vector<std::string>()> scan)
    : m_scan(std::move(scan)) {}

bool NodeSetWatcher::Poll() {
    std::vector<std::string> now = m_scan();
    // Sorting first makes equal entries adjacent, which unique needs, and makes the comparison
    // independent of scan order: {b, a, a} becomes {a, b} and equals an earlier {a, b}.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    const bool changed = m_primed && now != m_last;
    m_last = std::move(now);
    m_primed = true;
    return changed;
}

}  // namespace korvex::hid
