#pragma once
// The identity of a real shifter's node, as a recording tells it: the
// recording tests' one sample device.
#include "recording/recording.h"

namespace korvex::testing {

inline recording::DeviceIdentity SampleIdentity() {
    recording::DeviceIdentity id;
    id.path = "/dev/hidraw4";
    id.name = "Korvex Shifter";
    id.phys = "usb-0000:00:14.0-2/input0";
    id.bus = 3;
    id.vendorId = 0x3A5E;
    id.productId = 0xC17B;
    id.descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};
    return id;
}

}  // namespace korvex::testing
