/*
 * Finds the joystick event nodes that share a USB device with a given hidraw node, and turns their
 * input into a list of numbered button and axis changes. FindNodes walks udev once, at
 * construction; Add then opens each node it found and builds the code-to-index maps. Take, called
 * repeatedly, first reports the state at the open and afterwards whatever libevdev has queued,
 * without waiting. A node's position in the list identifies it in every change, so the list keeps
 * its order and length for the life of the view.
 */
#include "hidraw/evdev_game_view.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace korvex::hid {

namespace {

// The syspath of the USB device a udev device belongs to, or "".
std::string UsbParent(udev_device* d) {
    // The parent is borrowed from d and goes away with it, so it is not released here and its path
    // is copied into the returned string.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
    if (!usb) return {};
    const char* path = udev_device_get_syspath(usb);
    return path ? path : "";
}

std::string Basename(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Found {
    std::string eventPath;  // /dev/input/eventN
    std::string nodes;      // "event5 and js0"
    std::string name;
};

// The joystick event nodes under the USB device of hidPath, in udev's order.
std::vector<Found> FindNodes(const std::string& hidPath) {
    std::vector<Found> found;
    udev* u = udev_new();
    if (!u) return found;
    const std::string sysname = Basename(hidPath);
    udev_device* hidraw = udev_device_new_from_subsystem_sysname(u, "hidraw", sysname.c_str());
    const std::string usb = hidraw ? UsbParent(hidraw) : std::string();
    if (hidraw) udev_device_unref(hidraw);
    // An empty path must stop here: UsbParent also gives "" for input devices that are not on USB,
    // and all of those would compare equal to it below.
    if (usb.empty()) {
        udev_unref(u);
        return found;
    }
    // Every input device's js node by the input device (the nodes' parent).
    std::map<std::string, std::string> jsOf;
    std::vector<std::pair<std::string, std::string>> events;  // (devnode, parent syspath)
    udev_enumerate* e = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(e, "input");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        // A device can vanish between the scan and this lookup; it is simply passed over.
        if (!d) continue;
        const char* node = udev_device_get_devnode(d);
        const char* name = udev_device_get_sysname(d);
        udev_device* parent = udev_device_get_parent(d);
        const char* parentPath = parent ? udev_device_get_syspath(parent) : nullptr;
        if (node && name && parentPath && UsbParent(d) == usb) {
            const std::string n = name;
            // The js node may be listed before or after its event node, so both are only collected
            // here and paired after the scan.
            if (n.rfind("js", 0) == 0) jsOf[parentPath] = n;
            if (n.rfind("event", 0) == 0) {
                // The property comes from udev's own classification of the device; a keyboard or
                // mouse interface on the same USB device does not carry it and is left out.
                const char* joystick = udev_device_get_property_value(d, "ID_INPUT_JOYSTICK");
                if (joystick && std::strcmp(joystick, "1") == 0) {
                    // events and found grow together, so index i means the same node in both.
                    events.emplace_back(node, parentPath);
                    const char* title = udev_device_get_sysattr_value(parent, "name");
                    found.push_back({node, n, title ? title : ""});
                }
            }
        }
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
    udev_unref(u);
    // Siblings share the parent input device: if event5 and js0 both sit under input12, "event5"
    // becomes "event5 and js0". An event node with no js sibling keeps its name alone.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto js = jsOf.find(events[i].second);
        if (js != jsOf.end()) found[i].nodes += " and " + js->second;
    }
    return found;
}

// The open side of one node. A null dev marks a node that could not be opened or has since gone;
// its fd is then -1, so nothing is closed twice.
struct Reader {
    int fd = -1;
    libevdev* dev = nullptr;
    std::map<unsigned, std::uint16_t> buttonOf;  // key code -> control index
    std::map<unsigned, std::uint16_t> axisOf;
    bool initial = true;  // the state at the open is handed over first
};

// m_nodes and m_readers run in parallel, one entry per node found. Neither is ever shortened,
// because the index into them is the node number handed out in each change.
class EvdevGameView final : public GameView {
public:
    explicit EvdevGameView(const std::string& hidPath) {
        for (const Found& f : FindNodes(hidPath)) Add(f);
    }
    ~EvdevGameView() override {
        for (Reader& r : m_readers) {
            if (r.dev) libevdev_free(r.dev);
            if (r.fd >= 0) ::close(r.fd);
        }
    }
    EvdevGameView(const EvdevGameView&) = delete;
    EvdevGameView& operator=(const EvdevGameView&) = delete;

    const std::vector<GameNode>& Nodes() const override { return m_nodes; }

    // Appends to out and leaves what it already holds. The result is false in the call that loses
    // a node; later calls skip that node and do not report the loss again.
    bool Take(std::uint32_t nowMs, std::vector<GameChange>& out) override {
        bool present = true;
        for (std::size_t i = 0; i < m_readers.size(); ++i) {
            Reader& r = m_readers[i];
            if (!r.dev) continue;
            const auto node = static_cast<std::uint16_t>(i);
            // libevdev read the device's state when it was opened, so these values need no event.
            // Buttons are listed only when held, and a missing one counts as released; axes are
            // all listed, since zero is an ordinary position.
            if (r.initial) {
                r.initial = false;
                for (const auto& [code, index] : r.buttonOf) {
                    const int v = libevdev_get_event_value(r.dev, EV_KEY, code);
                    if (v != 0) out.push_back({nowMs, node, GameControlKind::Button, index, v});
                }
                for (const auto& [code, index] : r.axisOf) {
                    out.push_back({nowMs, node, GameControlKind::Axis, index,
                                   libevdev_get_event_value(r.dev, EV_ABS, code)});
                }
            }
            // After a drop, libevdev must be read with the sync flag until it answers -EAGAIN;
            // reading on in normal mode would discard the differences it has prepared.
            unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
            for (;;) {
                input_event ev{};
                const int rc = libevdev_next_event(r.dev, flag, &ev);
                if (rc == -EAGAIN) {
                    // The end of a resync goes back to the normal stream.
                    if (flag == LIBEVDEV_READ_FLAG_SYNC) {
                        flag = LIBEVDEV_READ_FLAG_NORMAL;
                        continue;
                    }
                    // Nothing waits and the node is still there: done for this call. If it has
                    // hung up, rc is still negative and control falls into the removal branch
                    // below.
                    if (!HungUp(r.fd)) break;
                }
                if (rc < 0) {
                    // Gone (ENODEV) or failing: this node reads nothing more.
                    libevdev_free(r.dev);
                    r.dev = nullptr;
                    ::close(r.fd);
                    r.fd = -1;
                    present = false;
                    break;
                }
                // The kernel dropped events: libevdev hands the differences.
                if (rc == LIBEVDEV_READ_STATUS_SYNC) flag = LIBEVDEV_READ_FLAG_SYNC;
                // The event that announces a drop is of type EV_SYN, which Note ignores, so it can
                // pass through here like the others.
                Note(r, node, ev, nowMs, out);
            }
        }
        return present;
    }

private:
    // A removed node polls as hung up; a read of it may only say "nothing".
    static bool HungUp(int fd) {
        // A zero time-out makes this a pure status check. poll reports hang-up and error whether
        // or not they are requested.
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    // Codes that were not numbered when the node was opened are dropped, as are other event types
    // such as EV_MSC and EV_SYN.
    static void Note(const Reader& r, std::uint16_t node, const input_event& ev,
                     std::uint32_t nowMs, std::vector<GameChange>& out) {
        if (ev.type == EV_KEY) {
            const auto b = r.buttonOf.find(ev.code);
            // Autorepeat (2) is no new press.
            if (b != r.buttonOf.end() && ev.value != 2) {
                out.push_back({nowMs, node, GameControlKind::Button, b->second, ev.value});
            }
        } else if (ev.type == EV_ABS) {
            const auto a = r.axisOf.find(ev.code);
            if (a != r.axisOf.end()) {
                out.push_back({nowMs, node, GameControlKind::Axis, a->second, ev.value});
            }
        }
    }

    // A node that cannot be opened is still added, with readable false and the reason in error, so
    // the caller can show why it is silent.
    void Add(const Found& f) {
        GameNode node;
        node.name = f.name;
        node.nodes = f.nodes;
        node.path = f.eventPath;
        Reader r;
        // Read only and never grabbed: a game reading the same node keeps
        // every event.
        r.fd = ::open(f.eventPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (r.fd < 0) {
            // Saved at once, because building the message strings may change errno.
            const int error = errno;
            node.readable = false;
            node.error = error == EACCES || error == EPERM
                             ? "no permission to read " + f.eventPath +
                                   " (a game run by this user cannot read it either)"
                             : f.eventPath + ": " + std::strerror(error);
        } else if (const int rc = libevdev_new_from_fd(r.fd, &r.dev); rc < 0) {
            // libevdev returns the negated errno instead of setting it, hence -rc.
            node.readable = false;
            node.error = f.eventPath + ": " + std::strerror(-rc);
            r.dev = nullptr;
            ::close(r.fd);
            r.fd = -1;
        } else {
            if (node.name.empty()) node.name = libevdev_get_name(r.dev);
            // Numbered as the joystick node numbers them: BTN_MISC up first,
            // then the codes below it.
            std::vector<unsigned> keys;
            for (unsigned c = BTN_MISC; c <= KEY_MAX; ++c) keys.push_back(c);
            for (unsigned c = 0; c < BTN_MISC; ++c) keys.push_back(c);
            for (const unsigned c : keys) {
                if (!libevdev_has_event_code(r.dev, EV_KEY, c)) continue;
                // The index is the count of buttons added so far, which is the position the button
                // is about to take in node.buttons. With codes 0x120, 0x121 and 0x1e present, they
                // become 0, 1 and 2.
                r.buttonOf[c] = static_cast<std::uint16_t>(node.buttons.size());
                const char* name = libevdev_event_code_get_name(EV_KEY, c);
                node.buttons.push_back(
                    {static_cast<std::uint16_t>(c), name ? name : std::to_string(c)});
            }
            // Axes are numbered in plain code order: a device with ABS_X (0), ABS_Y (1) and ABS_RZ
            // (5) gets indexes 0, 1 and 2.
            for (unsigned c = 0; c <= ABS_MAX; ++c) {
                if (!libevdev_has_event_code(r.dev, EV_ABS, c)) continue;
                r.axisOf[c] = static_cast<std::uint16_t>(node.axes.size());
                const char* name = libevdev_event_code_get_name(EV_ABS, c);
                node.axes.push_back(
                    {static_cast<std::uint16_t>(c), name ? name : std::to_string(c)});
            }
        }
        // Both pushes happen on every path through Add, failures included; skipping one would
        // shift the node numbers of all later nodes.
        m_nodes.push_back(std::move(node));
        m_readers.push_back(std::move(r));
    }

    std::vector<GameNode> m_nodes;
    std::vector<Reader> m_readers;
};

}  // namespace

// Never null: when no joystick node is found, the view has an empty node list.
std::unique_ptr<GameView> EvdevGameViewSource::Open(const std::string& hidPath) {
    return std::make_unique<EvdevGameView>(hidPath);
}

}  // namespace korvex::hid
