#pragma once
// A shifter's game node in the umockdev testbed: the input device the kernel
// makes beside the hidraw node of a HID joystick (hid device -> input/inputN
// -> eventN and jsN), its event node a PTY whose ioctl handler answers what
// libevdev asks at the open and logs every request, so a test can tell that
// no grab was asked. The test writes the events (struct input_event, each
// followed by a SYN_REPORT) when it chooses.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "umockdev/emulated_shifter.h"

namespace korvex::testing {

struct GameNodeSpec {
    int input = 7;        // /sys/.../input/input<n>
    int event = 0;        // /dev/input/event<n>
    int js = 0;           // /dev/input/js<n>; -1: none
    int buttons = 10;     // BTN_TRIGGER_HAPPY1.. this many
    bool devNode = true;  // false: udev lists a node /dev lacks
};

class EmulatedGameNode {
public:
    EmulatedGameNode(Testbed& testbed, const EmulatedShifter& shifter, const GameNodeSpec& spec);
    ~EmulatedGameNode();
    EmulatedGameNode(const EmulatedGameNode&) = delete;
    EmulatedGameNode& operator=(const EmulatedGameNode&) = delete;

    std::string Path() const { return "/dev/input/event" + std::to_string(m_spec.event); }
    // One event and its SYN_REPORT, as the kernel hands them to each reader.
    void Send(std::uint16_t type, std::uint16_t code, std::int32_t value);
    // Every ioctl request asked on the node so far.
    std::vector<unsigned long> Requests() const;
    // The node hung up, as when the kernel removes it.
    void HangUp();

    static int OnIoctl(void* base, void* client, void* self);

private:
    Testbed& m_testbed;
    GameNodeSpec m_spec;
    std::string m_inputSysPath;
    void* m_ioctl = nullptr;
    int m_master = -1;
    int m_terminal = -1;
    std::vector<unsigned long> m_requests;  // guarded by the handlers' lock
    std::set<std::uint16_t> m_pressed;      // guarded by the handlers' lock
};

}  // namespace korvex::testing
