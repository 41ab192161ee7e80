#pragma once
// What the calibration labels and the gate tiles were last shown from: a
// display call whose inputs are those of the last one formats, compares and
// draws none of them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/pixel_surface.h"

namespace korvex::panel {

struct CalibrationLabelsKey {
    bool sequential = false;
    int calibSamples = 0;
    std::array<int, 2> seqBound{};
    std::array<int, 8> tune{};
    bool operator==(const CalibrationLabelsKey&) const = default;
};

struct ShownLabels {
    std::string text;  // the buffer a label's text is formatted into
    std::optional<CalibrationLabelsKey> key;
};

// The tiles stand as drawn while the shown places' version is the one their
// drawing left (nothing was drawn over them or forgotten since).
struct GateTilesKey {
    int count = 0;
    std::array<Rgb, 10> brushes{};
    double scaleX = 0;
    double scaleY = 0;
    int pointTenths = 0;
    unsigned dpiY = 0;
    std::uint64_t shownVersion = 0;
    bool operator==(const GateTilesKey&) const = default;
};

}  // namespace korvex::panel
