#pragma once
// What a calibrator call asks of the dialog that owns it, in the order the
// dialog is to carry it out. The calibrator has no port: each effect names a
// port call (or a change to state the dialog keeps, such as the trace map)
// that the dialog makes for it.
#include <cstdint>
#include <variant>
#include <vector>

namespace korvex {
namespace effect {

// The step word or the mode changed what the step pictures show: they are
// drawn for this word and these buttons (as they were when it changed).
struct ShowSteps {
    std::uint32_t word = 0;
    int buttons = 0;
    bool operator==(const ShowSteps&) const = default;
};
// The shifter's intensity is set to this value (the dialog's link decides
// how the product takes it).
struct SetIntensity {
    int value = 0;
    bool operator==(const SetIntensity&) const = default;
};
// The trace map starts over: every cell goes.
struct ClearMap {
    bool operator==(const ClearMap&) const = default;
};
// A calibration run begins on the trace map: the cells stay on show, only
// lever positions marked from now on count for the zone search.
struct StartMapRun {
    bool operator==(const StartMapRun&) const = default;
};

}  // namespace effect

using Effect =
    std::variant<effect::ShowSteps, effect::SetIntensity, effect::ClearMap, effect::StartMapRun>;
using Effects = std::vector<Effect>;

}  // namespace korvex
