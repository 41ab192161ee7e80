#pragma once
// The game's view on Linux: the evdev nodes of the same USB device as the
// shifter's hidraw node (its "input" siblings in udev) with their joystick
// nodes, read through libevdev without grabbing (games keep every event)
// and without blocking.
#include <memory>
#include <string>

#include "platform/game_view.h"

namespace korvex::hid {

class EvdevGameViewSource final : public GameViewSource {
public:
    std::unique_ptr<GameView> Open(const std::string& hidPath) override;
};

}  // namespace korvex::hid
