// The machine's shifters for the terminal actions on Windows: the Windows
// HID host (SetupDi, HidD, HidP; winhid/), and what games see of them, the
// joystick collections of the same device.
#include "app/device_host.h"
#include "winhid/hid_game_view.h"
#include "winhid/win_hid_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<winhid::WinHidHost>(); }

std::unique_ptr<GameViewSource> MakeGameViewSource() {
    return std::make_unique<winhid::HidGameViewSource>();
}

}  // namespace korvex::app
