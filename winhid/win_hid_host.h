#pragma once
// The machine's HID devices through the Windows HID stack: SetupDi lists the
// HID device interfaces, HidD_GetAttributes tells their vendor and product
// ids, HidP_GetCaps their report lengths. An opened device has one handle in
// overlapped mode; the reader thread and the writer thread each have their
// own OVERLAPPED and event, so a read and a write may wait at the same time.
// A read that waits ends when a report comes, the time-out passes or a stop
// request sets the device's stop event; a read still pending then stays
// pending for the next call, so no report is lost to a time-out. User-
// interface thread only; the devices it returns follow the HidDevice
// contract.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hid_host.h"

namespace korvex::winhid {

class WinHidHost final : public HidHost {
public:
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult Open(const std::string& path) override;
};

// What a failed read or write's error code means for the link: the device
// gone (ERROR_DEVICE_NOT_CONNECTED on Windows, ERROR_ACCESS_DENIED as wine
// reports an unplug, ERROR_GEN_FAILURE and ERROR_BAD_COMMAND as some
// drivers do), or an error the call may be repeated after.
HidStatus StatusOfError(unsigned long error);

// The device's serial number string, empty when it has none or is not there.
std::string SerialNumber(const std::string& path);

// The usage page and usage of a collection opened for query (its top-level
// collection's); false when its report descriptor cannot be read.
bool TopLevelUsage(void* device, std::uint16_t& page, std::uint16_t& usage);

// A collection games read (generic desktop: joystick, gamepad and the
// like), never the shifter's vendor collection, though it has the shifter's
// vendor and product ids.
constexpr bool GameCollectionUsage(std::uint16_t page) { return page == 0x01; }

}  // namespace korvex::winhid
