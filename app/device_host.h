#pragma once
// The host of the machine's own HID devices for the terminal actions:
// hidapi over hidraw on Linux (device_host_posix.cpp); the Windows HID host
// on Windows (win32/app/device_host.cpp).
#include <memory>

#include "platform/hid_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost();

}  // namespace korvex::app
