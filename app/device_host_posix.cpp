/*
 * Builds the Linux device host and game view anew on each call; the caller owns them.
 */
#include "app/device_host.h"
#include "hidraw/evdev_game_view.h"
#include "hidraw/hidapi_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<hid::HidapiHost>(); }

std::unique_ptr<GameViewSource> MakeGameViewSource() {
    return std::make_unique<hid::EvdevGameViewSource>();
}

}  // namespace korvex::app
