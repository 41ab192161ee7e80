/*
 * Walks the HID interfaces present and hands each one's path and device instance to the callback,
 * on the caller's thread and before returning. An interface whose details cannot be read is
 * skipped, and a failed device list means no calls at all.
 */
#include "winhid/hid_interfaces.h"

// clang-format off
#include "platform/windows_api_win32.h"
#include <setupapi.h>
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <cstdint>
#include <vector>

namespace korvex::winhid {

void ForEachHidInterface(
    const std::function<void(const std::wstring& path, unsigned long instance)>& each) {
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set =
        SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &iface)) break;
        DWORD size = 0;
        // This first call only asks for the size needed, since the path at the structure's end
        // varies in length.
        SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        std::vector<std::uint8_t> storage(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        // cbSize is the size of the fixed structure, not of the longer buffer; SetupDi rejects
        // other values.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (!SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, size, nullptr, &info)) {
            continue;
        }
        each(detail->DevicePath, info.DevInst);
    }
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace korvex::winhid
