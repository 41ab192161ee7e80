#pragma once
// Colours of the panel: pens of the map overlays and brushes of the step boxes
// and gate tiles.
#include "platform/pixel_surface.h"

namespace korvex::palette {

constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);

// Map overlays.
constexpr Rgb kLinePen = MakeRgb(0, 255, 0);             // boundary line, zone frame
constexpr Rgb kSelectedLinePen = MakeRgb(255, 182, 25);  // line picked for fine-tune
constexpr Rgb kCrossPhase1 = MakeRgb(0, 127, 223);
constexpr Rgb kCrossPhase2 = MakeRgb(96, 255, 255);
constexpr Rgb kCrossPhase3 = kWhite;

// Boxes and tiles.
constexpr Rgb kDone = MakeRgb(0, 120, 0);
constexpr Rgb kAwaiting = MakeRgb(239, 222, 35);  // also the blink of the gate under test
constexpr Rgb kIdle = MakeRgb(144, 144, 144);     // idle box; other-mode gate engaged
constexpr Rgb kOtherModeOff = MakeRgb(75, 75, 75);
constexpr Rgb kPassedEngaged = MakeRgb(48, 208, 48);
constexpr Rgb kPendingEngaged = MakeRgb(0, 160, 192);
constexpr Rgb kPendingOff = MakeRgb(0, 80, 160);

}  // namespace korvex::palette
