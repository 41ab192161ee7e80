// The machine's shifters for the terminal actions on Windows: the Windows
// HID host (SetupDi, HidD, HidP; winhid/).
#include "app/device_host.h"

#include "winhid/win_hid_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<winhid::WinHidHost>(); }

// The HID joystick collection is not read on Windows yet: no game nodes.
class NoGameViews final : public GameViewSource {
public:
    std::unique_ptr<GameView> Open(const std::string&) override {
        return std::make_unique<NoGameView>();
    }
};

std::unique_ptr<GameViewSource> MakeGameViewSource() { return std::make_unique<NoGameViews>(); }

}  // namespace korvex::app
