#pragma once
// Buffers the display keeps from call to call so that a refresh allocates
// nothing once it has run and redraws only what changed: the map with its
// overlays, the finished box and tile images, what stands at each place of
// the window, and and what the labels were set from.
#include <optional>
#include <string>

#include "display/box_images.h"
#include "display/map_view.h"
#include "display/shown_inputs.h"
#include "display/shown_places.h"

namespace korvex {

struct DisplayResources {
    MapView map;
    BoxImages boxes;
    ShownPlaces shown;
    panel::ShownLabels labels;
    std::optional<panel::GateTilesKey> tiles;

    // The next display call draws the map and every place afresh.
    void Forget() {
        map.Forget();
        shown.ForgetAll();
        labels.key.reset();
        tiles.reset();
    }
};

}  // namespace korvex
