#pragma once
// Device-change notifications for the desktop program: the udev monitor's
// socket watched by the event loop; without a udev daemon, a watch on /dev
// whose events start a rescan of the shifter nodes (a replug onto the same
// path counts too); only when neither works, that rescan every second.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hidraw/device_monitor.h"

namespace korvex::app {

class DeviceWatch final : public QObject {
    Q_OBJECT
public:
    // scan lists the matching devices' identities (hid::ScanNodeIdentities,
    // for the fallback); onChange runs
    // on the user-interface thread for every change seen.
    DeviceWatch(std::function<std::vector<std::string>()> scan, std::function<void()> onChange,
                QObject* parent = nullptr);
    // Where the changes come from, for --verbose.
    const char* Source() const;

private:
    void Rescan();

    std::function<void()> m_onChange;
    std::unique_ptr<hid::UdevMonitor> m_monitor;
    std::unique_ptr<hid::NodeFolderMonitor> m_folder;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<hid::NodeSetWatcher> m_watcher;
    QTimer m_rescan;
};

}  // namespace korvex::app
