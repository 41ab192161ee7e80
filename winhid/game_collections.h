#pragma once
// The game-controller collections of the same device as a shifter's HID
// collection: the joystick or gamepad top-level collections (generic
// desktop page, usage 4 or 5) that Windows lists beside it. Same device:
// the same vendor and product ids, and the same parent device instance (one
// interface with several collections), the same device above two
// interfaces' parents (a composite device), or the same serial number where
// the parents tell nothing (as under wine).
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::winhid {

struct GameCollection {
    std::string path;         // its HID device interface, UTF-8
    std::string name;         // its product string as games list it
    std::uint16_t usage = 0;  // 4 joystick, 5 gamepad
};

std::vector<GameCollection> FindGameCollections(const std::string& shifterPath);

}  // namespace korvex::winhid
