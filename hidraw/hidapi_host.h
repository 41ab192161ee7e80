#pragma once
// The machine's HID devices through hidapi's hidraw backend.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hidraw/report_descriptor.h"
#include "platform/hid_host.h"

namespace korvex::hid {

// Enumerate lists each hidraw node once (hidapi lists one entry per
// top-level collection). Open opens the node twice: a hidapi handle for the
// writer thread, and a descriptor of its own for the reader thread, which
// waits in poll() until a report comes or a stop request interrupts it (the
// devices are ReadInterrupts; hidapi's read cannot be woken). Report lengths
// come from the node's report descriptor. User-interface thread only; the
// devices it returns follow the HidDevice contract.
class HidapiHost final : public HidHost {
public:
    HidapiHost();
    ~HidapiHost() override;
    HidapiHost(const HidapiHost&) = delete;
    HidapiHost& operator=(const HidapiHost&) = delete;

    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult Open(const std::string& path) override;
};

// "/dev/hidraw7" -> "hidraw7"; nullopt for anything that is not a hidraw
// node path (hidapi must never be handed another kind of file).
std::optional<std::string> HidrawNodeName(const std::string& path);

// Reads the report descriptor of a hidraw node: from sysfs (readable by
// everyone), else through the node itself. Empty on failure.
std::vector<std::uint8_t> ReadReportDescriptor(const std::string& path);

// Keeps the first appearance of each path, in order.
std::vector<HidDeviceInfo> DedupePaths(std::vector<HidDeviceInfo> devices);

}  // namespace korvex::hid
