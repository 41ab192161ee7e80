#pragma once
// The game's view on Windows: the joystick or gamepad collections of the
// shifter's device (winhid/game_collections.h), each opened for reading
// with every sharing allowed (Windows hands each open handle its own copy
// of every input report, so a game keeps receiving everything) and read on
// a thread of its own with overlapped reads, decoded as DirectInput decodes
// them (winhid/joystick_decoder.h). The reader hands the changes over
// through a ring; Take only empties it and never waits.
#include <memory>
#include <string>

#include "platform/game_view.h"

namespace korvex::winhid {

class HidGameViewSource final : public GameViewSource {
public:
    std::unique_ptr<GameView> Open(const std::string& hidPath) override;
};

}  // namespace korvex::winhid
