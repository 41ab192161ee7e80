#pragma once
// Why a calibration run starts over. Each reason keeps what it must: a gain
// that settled keeps the test and, after Skip, the stored values; Adjust
// keeps the other mode's source; a mode change keeps nothing.
#include <cstdint>

namespace korvex {

enum class RestartReason : std::uint8_t {
    ModeChange,      // the mode switch moved: the new mode from its calibration
    GainSettled,     // the live gain changed: what was seen belongs to the old one
    Adjust,          // the user calibrates the current mode again from nothing
    CaptureRestart,  // an intensity the program set has had time to take effect
};

}  // namespace korvex
