// The machine's shifters for the terminal actions on Windows: the Windows
// HID host (SetupDi, HidD, HidP; winhid/).
#include "app/device_host.h"

#include "winhid/win_hid_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<winhid::WinHidHost>(); }

}  // namespace korvex::app
