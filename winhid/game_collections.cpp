#include "winhid/game_collections.h"

// clang-format off
#include "platform/windows_api_win32.h"
#include <cfgmgr32.h>
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include "platform/wide_text_win32.h"
#include "winhid/handle.h"
#include "winhid/hid_interfaces.h"
#include "winhid/win_hid_host.h"

namespace korvex::winhid {

namespace {

constexpr USAGE kJoystick = 0x04;
constexpr USAGE kGamepad = 0x05;

std::wstring InstanceId(DEVINST instance) {
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
    return id;
}

// The parent of a HID collection's device instance, "" when unknown. A HID
// collection's parent is never a HID collection: wine answers with one, the
// same for every device, which tells nothing.
std::wstring ParentId(DEVINST instance, DEVINST& parent) {
    if (CM_Get_Parent(&parent, instance, 0) != CR_SUCCESS) return {};
    std::wstring id = InstanceId(parent);
    if (id.rfind(L"HID\\", 0) == 0) return {};
    return id;
}

struct Interface {
    std::wstring path;
    std::wstring parent;       // its device instance's parent, "" when unknown
    std::wstring grandparent;  // and that one's parent
    USHORT vendor = 0, product = 0;
    std::uint16_t usagePage = 0, usage = 0;
    std::string serial;
    std::string name;
};

bool Describe(Interface& i) {
    Handle device(OpenForQuery(i.path));
    if (!device.Valid()) return false;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(device.h, &attributes)) return false;
    i.vendor = attributes.VendorID;
    i.product = attributes.ProductID;
    TopLevelUsage(device.h, i.usagePage, i.usage);
    i.serial = SerialNumber(win32::Utf8FromWide(i.path));
    // The longest string USB allows, and its end.
    wchar_t product[128] = {};
    if (HidD_GetProductString(device.h, product, sizeof product - sizeof product[0])) {
        i.name = win32::Utf8FromWide(product);
    }
    return true;
}

// Every HID device interface present, with its parents.
std::vector<Interface> HidInterfaces() {
    std::vector<Interface> found;
    ForEachHidInterface([&](const std::wstring& path, unsigned long instance) {
        Interface i;
        i.path = path;
        DEVINST parent = 0, grandparent = 0;
        i.parent = ParentId(instance, parent);
        if (!i.parent.empty()) i.grandparent = ParentId(parent, grandparent);
        found.push_back(std::move(i));
    });
    return found;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A composite device's interface: its parent names the interface (MI_nn).
bool InterfaceOfComposite(const std::wstring& id) { return id.find(L"&MI_") != std::wstring::npos; }

bool SameDevice(const Interface& shifter, const Interface& other) {
    if (other.vendor != shifter.vendor || other.product != shifter.product) return false;
    if (!shifter.parent.empty() && SamePath(shifter.parent, other.parent)) return true;
    if (InterfaceOfComposite(shifter.parent) && InterfaceOfComposite(other.parent) &&
        !shifter.grandparent.empty() && SamePath(shifter.grandparent, other.grandparent)) {
        return true;
    }
    return !shifter.serial.empty() && shifter.serial == other.serial;
}

}  // namespace

std::vector<GameCollection> FindGameCollections(const std::string& shifterPath) {
    std::vector<GameCollection> games;
    const std::wstring wide = win32::WideFromUtf8(shifterPath);
    if (wide.empty()) return games;
    std::vector<Interface> all = HidInterfaces();
    Interface shifter;
    shifter.path = wide;
    for (const Interface& i : all) {
        if (SamePath(i.path, wide)) shifter = i;
    }
    if (!Describe(shifter)) return games;
    for (Interface& i : all) {
        if (SamePath(i.path, wide) || !Describe(i)) continue;
        if (!GameCollectionUsage(i.usagePage) || (i.usage != kJoystick && i.usage != kGamepad)) {
            continue;
        }
        if (!SameDevice(shifter, i)) continue;
        games.push_back({win32::Utf8FromWide(i.path), i.name, i.usage});
    }
    return games;
}

}  // namespace korvex::winhid
