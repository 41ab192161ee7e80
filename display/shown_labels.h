#pragma once
// What the calibration labels were last set from: a display call whose
// inputs are those of the last one formats and compares no text.
#include <array>
#include <optional>
#include <string>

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

}  // namespace korvex::panel
