#pragma once
// Device-change notifications for hidraw nodes: a libudev monitor when udev
// runs, else a rescan of the matching paths. Both are driven by the caller's
// event loop (the window watches Fd() and ticks the rescan every second), so
// this stays free of any toolkit. User-interface thread only: libudev objects
// stay on the thread that made them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The polling fallback: rescans and compares the set of paths.
class PathSetWatcher {
public:
    explicit PathSetWatcher(std::function<std::vector<std::string>()> scan);
    // Rescans; true when the set of paths differs from the previous scan
    // (order does not matter). The first call only records the set.
    bool Poll();

private:
    std::function<std::vector<std::string>()> m_scan;
    std::vector<std::string> m_last;
    bool m_primed = false;
};

}  // namespace korvex::hid
