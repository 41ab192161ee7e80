#pragma once
// Every HID device interface present (SetupDi on the HID interface class):
// its path and its device instance, for the host's list of shifters and the
// search for a shifter's game collections.
#include <functional>
#include <string>

namespace korvex::winhid {

// Calls each with the interface's path and its device instance (a DEVINST).
void ForEachHidInterface(
    const std::function<void(const std::wstring& path, unsigned long instance)>& each);

}  // namespace korvex::winhid
