#pragma once
// A shifter in a umockdev testbed, for running the real hidapi host, udev
// monitor and transfer threads without hardware.
//
// The testbed fakes sysfs, udev and /dev for this process (the program runs
// under umockdev-wrapper, which preloads umockdev's library). Each plugged
// shifter is the device chain the kernel makes for a USB HID device: usb
// device -> usb interface -> hid device (its report descriptor as the sysfs
// attribute) -> hidraw node, with the "device" link hidapi reads the
// descriptor through. Its /dev node is a PTY in raw mode: the program opens
// the PTY's terminal side, and a bridge thread plays the device on the other
// side, one whole report per read and write, as hidraw keeps report
// boundaries. An ioctl handler answers the descriptor requests hidapi and
// the host make on the node (HIDIOCGRDESCSIZE, HIDIOCGRDESC).
//
// Unplugging sends the remove event, takes the devices out of sysfs and
// closes the PTY's device side: the program's open node then polls as
// hung up, as it does when the kernel removes a hidraw node.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

namespace korvex::testing {

using Bytes = std::vector<std::uint8_t>;

// Report descriptors used by the tests. Vendor usage page 0xFF00.
// Report 1 input (status) and report 2 input (reply), 11 data bytes each;
// report 1 output, 11 data bytes: 12-byte reports with the id.
Bytes NumberedDescriptor();
// The same reports without report ids: 11 data bytes each way.
Bytes UnnumberedDescriptor();
// Two top-level collections (hidapi lists the node once per collection);
// the second adds a 15-byte input report 3: input 16, output 12.
Bytes TwoCollectionDescriptor();

// One testbed per test: its own temporary tree, removed when it goes.
class Testbed {
public:
    Testbed();
    ~Testbed();
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    UMockdevTestbed* Get() const { return m_testbed; }
    std::string Root() const;
    // Lets other users in (the tree is made private to the user at first),
    // and to the nodes' ioctl sockets; the nodes keep their own permissions.
    void OpenToEveryone();

private:
    UMockdevTestbed* m_testbed;
};

struct NodeSpec {
    int usbPort = 1;    // names the usb device "1-<port>"
    int hidraw = 0;     // /dev/hidraw<n>
    int hidNumber = 1;  // the kernel's running number of the hid device
    std::uint16_t vendorId = 0x3A5E;
    std::uint16_t productId = 0xC17B;
    Bytes descriptor = NumberedDescriptor();
    bool numbered = true;          // reports carry their id on the wire
    std::size_t inputLength = 12;  // id byte counted, as the program sizes them
    std::size_t outputLength = 12;
    bool descriptorInSysfs = true;  // false: only the node's ioctl gives it
    bool devNode = true;            // false: sysfs lists a node /dev lacks
};

// An emulated device; plugged in when made. The firmware (may be null)
// answers the program; without one the test plays the device by hand
// (DeviceReceived, DeviceSend).
class EmulatedShifter {
public:
    EmulatedShifter(Testbed& testbed, const NodeSpec& spec,
                    std::shared_ptr<sim::SimulatedShifter> firmware);
    ~EmulatedShifter();
    EmulatedShifter(const EmulatedShifter&) = delete;
    EmulatedShifter& operator=(const EmulatedShifter&) = delete;

    // Remove event, devices out of sysfs, node hung up. Idempotent.
    void Unplug();
    // Takes every permission on the node away (root still passes).
    void DenyAccess();

    std::string Path() const { return "/dev/hidraw" + std::to_string(m_spec.hidraw); }
    std::string SysPath() const { return m_hidrawSysPath; }
    const std::shared_ptr<sim::SimulatedShifter>& Firmware() const { return m_firmware; }

    // Opens of the node (the writer's hidapi handle, the reader's own, the
    // descriptor read through the node) and descriptor requests through the
    // ioctl.
    int Opens() const { return m_opens.load(); }
    int DescriptorReads() const { return m_descriptorReads.load(); }

    // Without firmware: the reports the device got (as the device sees them:
    // no id byte when the descriptor numbers none), and one to send.
    std::vector<Bytes> DeviceReceived() const;
    void DeviceSend(Bytes report);
    // Reports the device got so far, firmware or not.
    std::size_t ReceivedCount() const { return m_receivedCount.load(); }
    // Waits (real time) until the bridge has found nothing more to read
    // twice over: whatever the program wrote before the call has reached the
    // device. A PTY hands written bytes over asynchronously.
    void WaitUntilQuiet() const;

private:
    void Plug();
    void Bridge();
    void Deliver(const Bytes& wire);

    static int OnIoctl(UMockdevIoctlBase* base, void* client, void* self);
    static void OnConnected(UMockdevIoctlBase* base, void* client, void* self);

    Testbed& m_testbed;
    NodeSpec m_spec;
    std::shared_ptr<sim::SimulatedShifter> m_firmware;
    std::string m_usbSysPath;
    std::string m_hidrawSysPath;
    UMockdevIoctlBase* m_ioctl = nullptr;
    std::string m_terminalName;  // the PTY's terminal side, /dev/pts/N
    Bytes m_ioctlDescriptor;     // what the ioctl handler gives (see g_handlerLock)
    int m_master = -1;           // the device side
    int m_terminal = -1;         // the program's side, kept open by us as well
    bool m_plugged = false;

    std::atomic<int> m_opens{0};
    std::atomic<int> m_descriptorReads{0};
    std::atomic<std::size_t> m_receivedCount{0};
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_quietPasses{0};
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_received;  // without firmware; guarded by m_mutex
    std::deque<Bytes> m_toSend;     // guarded by m_mutex
    // What the device side read of a report not yet whole: the bridge's
    // while it runs, the unplug's after it has joined.
    Bytes m_incoming;
    std::thread m_bridge;
};

}  // namespace korvex::testing
