/*
 * Tells the caller that devices may have changed, either from queued udev events or by comparing
 * successive path scans. Both answer only yes or no, so the caller must enumerate again to learn
 * what changed.
 */
#include "platform/hidapi/device_monitor.h"

#include <libudev.h>
#include <unistd.h>

#include <algorithm>

namespace korvex::hid {

bool UdevDaemonRunning(const std::string& controlPath) {
    return ::access(controlPath.c_str(), F_OK) == 0;
}

std::unique_ptr<UdevMonitor> UdevMonitor::Create() {
    udev* u = udev_new();
    if (!u) return nullptr;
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
    while (udev_device* d = udev_monitor_receive_device(m_monitor)) {
        any = true;
        // Each received device is a reference owned here.
        udev_device_unref(d);
    }
    return any;
}

PathSetWatcher::PathSetWatcher(std::function<std::vector<std::string>()> scan)
    : m_scan(std::move(scan)) {}

bool PathSetWatcher::Poll() {
    std::vector<std::string> now = m_scan();
    std::sort(now.begin(), now.end());
    // Sorted and without duplicates, scans compare as sets: {b, a, a} after {a, b} is no change.
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Without m_primed, a first scan finding paths would differ from the empty m_last and count as
    // a change.
    const bool changed = m_primed && now != m_last;
    m_last = std::move(now);
    m_primed = true;
    return changed;
}

}  // namespace korvex::hid
