#pragma once
// What the panel shows, as the dialog holds it at the moment of a display
// call: the drawing reads this and nothing else of the program's state.
#include <array>
#include <cstdint>

namespace korvex::panel {

struct PanelView {
    bool linkOpen = false;
    bool sequential = false;  // the shifter's mode switch
    bool skipSeq = false;     // only the eight H8 gate tiles
    std::uint32_t buttons = 0;
    int lastX = 0;  // the lever's last position on the map
    int lastY = 0;
    std::array<int, 10> testLine{};
    int testProgress = 0;
    std::array<int, 2> seqBound{};
    std::array<int, 8> tune{};  // tune order
    int calibSamples = 0;
    bool tuneEdited = false;
    bool tuneSaved = false;
    int firmwareVersion = -1;
};

}  // namespace korvex::panel
