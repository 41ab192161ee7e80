#pragma once
// The window places the panel draws on, in window pixels for the given scale
// factors: the map, the gate tiles, the step boxes, the firmware box and the
// step pictures. A toolkit that paints its own controls over the client area
// paints these places again on top, so that the drawn panels lie over the
// group boxes.
#include <string>
#include <vector>

#include "display/panel_view.h"
#include "platform/canvas.h"

namespace korvex::panel {

enum class PlaceKind { Map, GateTile, CalibrationBox, TestBox, FineTuneBox, Firmware, StepPicture };

struct Place {
    PlaceKind kind;
    int index;  // gate 0..9 or picture 0..2; 0 otherwise
    canvas::Rect rect;
};

std::vector<Place> PanelPlaces(double scaleX, double scaleY);
// Where step picture 0..2 lies (what DrawStepTiles covers).
canvas::Rect StepPicturePlace(int index, double scaleX, double scaleY);

// For assistive technology: what a place is, and the state it shows now.
std::string PlaceName(const Place& place);
std::string PlaceState(const PanelView& view, const Place& place);

}  // namespace korvex::panel
