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

// The HID joystick collection is not read on Windows yet: no game nodes.
class NoGameViews final : public GameViewSource {
public:
    std::unique_ptr<GameView> Open(const std::string&) override {
        return std::make_unique<NoGameView>();
    }
};

std::unique_ptr<GameViewSource> MakeGameViewSource() { return std::make_unique<NoGameViews>(); }

}  // namespace korvex::app
