// The machine's shifters for the terminal actions on Windows. The Windows
// HID host (SetupDi, HidD, HidP) replaces this file: until then the machine
// shows no device, and the actions say that no shifter was found (--simulate
// and --replay work as on Linux).
#include "app/device_host.h"

namespace korvex::app {

namespace {

class NoDevicesHost final : public HidHost {
public:
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
    HidOpenResult Open(const std::string&) override { return {}; }
};

}  // namespace

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<NoDevicesHost>(); }

}  // namespace korvex::app
