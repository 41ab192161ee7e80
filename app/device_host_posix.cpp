#include "app/device_host.h"
#include "hidraw/hidapi_host.h"

namespace korvex::app {

std::unique_ptr<HidHost> MakeDeviceHost() { return std::make_unique<hid::HidapiHost>(); }

}  // namespace korvex::app
