#pragma once
// The host of the machine's own HID devices for the terminal actions, and
// the game nodes that belong to them: hidapi over hidraw and the evdev nodes
// on Linux (device_host_posix.cpp); the Windows HID host on Windows
// (app/device_host_win32.cpp).
#include <memory>

#include "platform/game_view.h"
#include "platform/hid_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost();
std::unique_ptr<GameViewSource> MakeGameViewSource();

}  // namespace korvex::app
