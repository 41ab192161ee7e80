#include "umockdev/emulated_game_node.h"

#include "umockdev/raw_pty.h"

// clang-format off
#include <sys/ioctl.h>
#include <linux/input.h>
// clang-format on
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <umockdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korvex::testing {

namespace {

constexpr std::uint16_t kFirstButton = BTN_TRIGGER_HAPPY1;

// Taken by the ioctl handler before it touches a node, and by the set-up
// after it: the testbed's worker thread runs the handler, and how GLib hands
// work to it is invisible to the thread sanitizer (this lock exists before
// that thread does; a member mutex would not).
std::mutex g_nodeLock;

void SetBit(std::uint8_t* bits, std::size_t size, unsigned bit) {
    if (bit / 8 < size) bits[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

}  // namespace

EmulatedGameNode::EmulatedGameNode(Testbed& testbed, const EmulatedShifter& shifter,
                                   const GameNodeSpec& spec)
    : m_testbed(testbed), m_spec(spec) {
    UMockdevTestbed* tb = m_testbed.Get();
    // The hid device is the hidraw node's parent: .../hid/hidraw/hidrawN.
    std::string hid = shifter.SysPath();
    hid = hid.substr(0, hid.rfind("/hidraw/"));
    const std::string input = "input" + std::to_string(spec.input);
    m_inputSysPath = hid + "/input/" + input;
    const std::string event = "event" + std::to_string(spec.event);
    std::string record = "P: " + m_inputSysPath.substr(4) +
                         "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_JOYSTICK=1\n"
                         "A: name=Korvex Shifter\nA: capabilities/ev=b\n"
                         "A: capabilities/key=3ff 0 0 0 0 0 0 0 0 0 0\nA: capabilities/abs=3\n\n"
                         "P: " +
                         m_inputSysPath.substr(4) + "/" + event + "\nE: DEVNAME=" + Path() +
                         "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_JOYSTICK=1\n" +
                         "A: dev=13:" + std::to_string(64 + spec.event) + "\n\n";
    if (spec.js >= 0) {
        const std::string js = "js" + std::to_string(spec.js);
        record += "P: " + m_inputSysPath.substr(4) + "/" + js + "\nE: DEVNAME=/dev/input/" + js +
                  "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_JOYSTICK=1\nA: dev=13:" +
                  std::to_string(spec.js) + "\n\n";
    }
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(tb, record.c_str(), &error)) {
        const std::string why = error ? error->message : "?";
        g_clear_error(&error);
        throw std::runtime_error("cannot add " + input + ": " + why);
    }
    if (!spec.devNode) return;

    const std::string name = OpenRawPty(m_master, m_terminal);
    const std::string root = m_testbed.Root();
    ::mkdir((root + "/dev").c_str(), 0755);
    ::mkdir((root + "/dev/input").c_str(), 0755);
    ::symlink(name.c_str(), (root + Path()).c_str());

    { const std::lock_guard lock(g_nodeLock); }  // the handler sees the node set up
    auto* base = umockdev_ioctl_base_new();
    m_ioctl = base;
    g_signal_connect(base, "handle-ioctl", G_CALLBACK(&EmulatedGameNode::OnIoctl), this);
    if (!umockdev_testbed_attach_ioctl(tb, Path().c_str(), base, &error)) {
        const std::string why = error ? error->message : "?";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the ioctl handler: " + why);
    }
}

EmulatedGameNode::~EmulatedGameNode() {
    if (m_ioctl) {
        umockdev_testbed_detach_ioctl(m_testbed.Get(), Path().c_str(), nullptr);
        g_object_unref(m_ioctl);
    }
    HangUp();
    // The handler's last touch comes before the members go.
    const std::lock_guard lock(g_nodeLock);
}

void EmulatedGameNode::HangUp() {
    if (m_master >= 0) ::close(m_master);
    if (m_terminal >= 0) ::close(m_terminal);
    m_master = m_terminal = -1;
}

void EmulatedGameNode::Send(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    {
        std::lock_guard lock(g_nodeLock);
        if (type == EV_KEY && value != 0) m_pressed.insert(code);
        if (type == EV_KEY && value == 0) m_pressed.erase(code);
    }
    input_event ev[2]{};
    ::gettimeofday(&ev[0].time, nullptr);
    ev[0].type = type;
    ev[0].code = code;
    ev[0].value = value;
    ev[1].time = ev[0].time;
    ev[1].type = EV_SYN;
    ev[1].code = SYN_REPORT;
    if (::write(m_master, ev, sizeof ev) != static_cast<ssize_t>(sizeof ev)) {
        throw std::runtime_error("the game node took no event");
    }
}

std::vector<unsigned long> EmulatedGameNode::Requests() const {
    std::lock_guard lock(g_nodeLock);
    return m_requests;
}

// Answers what libevdev asks at the open: the version, the id, the names,
// the event types and codes (EV_KEY: the buttons, EV_ABS: X and Y), the key
// state and each axis's range. Anything else of the 'E' family reads as
// zeros; any other request fails as on a node that knows it not.
int EmulatedGameNode::OnIoctl(void*, void* clientPtr, void* selfPtr) {
    auto* client = static_cast<UMockdevIoctlClient*>(clientPtr);
    auto* self = static_cast<EmulatedGameNode*>(selfPtr);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    std::lock_guard lock(g_nodeLock);
    self->m_requests.push_back(request);
    if (_IOC_TYPE(request) != 'E') {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    const unsigned nr = _IOC_NR(request);
    const std::size_t size = _IOC_SIZE(request);
    if ((_IOC_DIR(request) & _IOC_READ) == 0 || size == 0) {
        // Writes (a grab among them) take effect nowhere; the log keeps them.
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(data->data);
    std::memset(out, 0, size);
    int result = 0;
    if (nr == 0x01 && size >= sizeof(int)) {  // EVIOCGVERSION
        const int version = EV_VERSION;
        std::memcpy(out, &version, sizeof version);
    } else if (nr == 0x02 && size >= sizeof(input_id)) {  // EVIOCGID
        const input_id id{BUS_USB, 0x3a5e, 0xc17b, 0x0111};
        std::memcpy(out, &id, sizeof id);
    } else if (nr == 0x06) {  // EVIOCGNAME
        const char name[] = "Korvex Shifter";
        std::memcpy(out, name, std::min(size, sizeof name));
        result = static_cast<int>(std::min(size, sizeof name));
    } else if (nr == 0x07 || nr == 0x08) {  // EVIOCGPHYS, EVIOCGUNIQ
        result = 1;
    } else if (nr == 0x18) {  // EVIOCGKEY
        for (const auto code : self->m_pressed) SetBit(out, size, code);
    } else if (nr == 0x20) {  // EVIOCGBIT(0): the event types
        SetBit(out, size, EV_SYN);
        SetBit(out, size, EV_KEY);
        SetBit(out, size, EV_ABS);
    } else if (nr == 0x20 + EV_KEY) {
        for (int b = 0; b < self->m_spec.buttons; ++b) {
            SetBit(out, size, kFirstButton + static_cast<unsigned>(b));
        }
    } else if (nr == 0x20 + EV_ABS) {
        SetBit(out, size, ABS_X);
        SetBit(out, size, ABS_Y);
    } else if (nr >= 0x40 && nr < 0x40 + ABS_CNT && size >= sizeof(input_absinfo)) {
        input_absinfo info{};
        info.value = 128;
        info.maximum = 255;
        std::memcpy(out, &info, sizeof info);
    }
    umockdev_ioctl_client_complete(client, result, 0);
    return TRUE;
}

}  // namespace korvex::testing
