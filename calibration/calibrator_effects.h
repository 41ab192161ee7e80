#pragma once
// What a calibrator call asks of the dialog that owns it, in the order the
// dialog is to carry it out. The calibrator has no port: each effect names a
// port call (or a change to state the dialog keeps, such as the trace map)
// that the dialog makes for it.
#include <array>
#include <cstdint>
#include <string>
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

// The lever's position marked on the trace map.
struct MarkLever {
    int x = 0;
    int y = 0;
    bool operator==(const MarkLever&) const = default;
};
// The report's three further points marked on the trace map.
struct MarkPoints {
    std::array<std::uint8_t, 6> xy{};  // x1, y1, x2, y2, x3, y3
    bool operator==(const MarkPoints&) const = default;
};
// The sequential calibration is complete: store its boundaries.
struct StoreSequential {
    bool operator==(const StoreSequential&) const = default;
};
// One line for the diagnostics.
struct Diagnostic {
    std::string line;
    bool operator==(const Diagnostic&) const = default;
};

// Skip of the calibration: the shifter's stored calibration is read back
// (and its stored gain restored) to go on testing with.
struct LoadStored {
    bool operator==(const LoadStored&) const = default;
};
// Apply in a fine-tune step: the mode's lines are stored.
struct StoreFineTune {
    bool sequential = false;
    bool operator==(const StoreFineTune&) const = default;
};

}  // namespace effect

using Effect =
    std::variant<effect::ShowSteps, effect::SetIntensity, effect::ClearMap, effect::StartMapRun,
                 effect::MarkLever, effect::MarkPoints, effect::StoreSequential, effect::Diagnostic,
                 effect::LoadStored, effect::StoreFineTune>;
using Effects = std::vector<Effect>;

// Takes the effects of a call as they arise. A status report's effects are
// carried out at once, not after the call: setting an intensity stamps the
// time the rest of the report is judged by, and the output queue may wait
// while it is full, so the time is asked for again after such an effect.
class CalibratorHost {
public:
    virtual void Do(const Effect& effect) = 0;
    // The clock now (ms), read when asked.
    virtual std::uint32_t Now() = 0;

protected:
    ~CalibratorHost() = default;
};

}  // namespace korvex
