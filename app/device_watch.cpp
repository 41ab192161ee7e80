#include "app/device_watch.h"

namespace korvex::app {

namespace {
// After a change in /dev, the devices are looked at once more this much
// later: a node leaves /dev a moment before its sysfs entry, which the
// scan reads.
constexpr int kSecondLookMs = 500;
}  // namespace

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
    m_watcher->Poll();
    connect(&m_rescan, &QTimer::timeout, this, [this] { Rescan(); });
    m_folder = hid::NodeFolderMonitor::Create();
    if (m_folder) {
        // Woken only when a node comes or goes: an idle program costs nothing.
        m_rescan.setSingleShot(true);
        m_notifier = std::make_unique<QSocketNotifier>(m_folder->Fd(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
            if (!m_folder->Drain()) return;
            Rescan();
            m_rescan.start(kSecondLookMs);
        });
        return;
    }
    m_rescan.start(1000);
}

void DeviceWatch::Rescan() {
    if (m_watcher->Poll() && m_onChange) m_onChange();
}

const char* DeviceWatch::Source() const {
    if (m_monitor) return "udev";
    if (m_folder) return "a watch on /dev";
    return "a rescan every second";
}

}  // namespace korvex::app
