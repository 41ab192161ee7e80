#pragma once
// What is drawn on top of the map bitmap before it goes to the window: the
// boundary lines of the working values, the frame of the gate region the
// lever is in, and the rotating cross-hair at the lever. Map coordinates: a
// value v is drawn at 255 - v.
#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/pixel_surface.h"

namespace korvex::overlay {

struct Inputs {
    bool sequential = false;
    std::array<int, 8> tune{};  // tune order: even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3
    std::array<int, 2> seqBound{};
    int selLine = -1;  // fine-tune line shown orange, -1 for none
    // Lever position the frame is judged on (the values of this call, zeros
    // included).
    int frameX = 0;
    int frameY = 0;
};

// Boundary lines and the zone frame; nothing when neither the even limit nor
// the down boundary is known.
void DrawLinesAndFrame(PixelSurface& map, const Inputs& in);

// Pen of the cross-hair for this moment: blue, cyan, then white within every
// 800 ms. Reads the clock once, or twice past the blue phase.
Rgb CrossHairPen(Clock& clock);

// Two strokes of three lines each, centred at (255 - lastY, 255 - lastX),
// turned by one degree per 10 ms of angleClock.
void DrawCrossHair(PixelSurface& map, int lastX, int lastY, Rgb pen, std::uint32_t angleClock);

}  // namespace korvex::overlay
