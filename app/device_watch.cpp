/*
 * Reports device changes from one source, picked once in the constructor: udev's socket, or a
 * one-second poll when the daemon or the monitor is missing.
 */
#include "app/device_watch.h"

namespace korvex::app {

DeviceWatch::DeviceWatch(std::function<std::vector<std::string>()> scan,
                         std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)) {
    if (hid::UdevDaemonRunning()) m_monitor = hid::UdevMonitor::Create();
    if (m_monitor) {
        m_notifier = std::make_unique<QSocketNotifier>(m_monitor->Fd(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
            if (m_monitor->Drain() && m_onChange) m_onChange();
        });
        return;
    }
    // Without udevd a monitor opens but never hears anything.
    m_watcher = std::make_unique<hid::NodeSetWatcher>(std::move(scan));
    // The result is dropped, so what this first scan finds is the starting point and not a change.
    m_watcher->Poll();
    connect(&m_rescan, &QTimer::timeout, this, [this] {
        if (m_watcher->Poll() && m_onChange) m_onChange();
    });
    m_rescan.start(1000);
}

}  // namespace korvex::app
