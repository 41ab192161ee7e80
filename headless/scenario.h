#pragma once
// A scenario: the simulated shifter to attach and the list of actions a
// headless run performs on it, in order. docs/scenarios.md describes the
// JSON form; ParseScenario checks every field before anything runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

namespace korvex::headless {

struct Action {
    enum class Kind {
        Wait,        // ms
        LeverGate,   // gate, ms
        LeverPoint,  // x, y, ms
        Mode,        // sequential
        Plug,
        Unplug,
        Click,  // control
        MouseMove,
        MouseDown,
        MouseUp,  // px, py
        Key,      // key
        Close,
        Snapshot,  // name
    };
    enum class KeyName { Enter, Escape };

    Kind kind = Kind::Wait;
    int line = 0;  // line of the step in the scenario file
    std::uint32_t ms = 0;
    std::string gate;
    double x = 0.0, y = 0.0;  // lever position (100 % gain units)
    int px = 0, py = 0;       // client pixels
    bool sequential = false;
    int control = 0;
    KeyName key = KeyName::Enter;
    std::string name;
};

struct Scenario {
    sim::ShifterConfig shifter;
    // A recording the simulated shifter plays (docs/recording.md), as
    // written in the file: relative to the scenario's folder. Empty: none.
    std::string replay;
    // Drags are expanded here into a press, moves every 10 ms and a release.
    std::vector<Action> actions;
};

struct ScenarioError {
    int line = 0;
    std::string message;  // names the field at fault
};

// Lever move time when a step gives none.
constexpr std::uint32_t kDefaultLeverMs = 300;
// Drag time when a step gives none.
constexpr std::uint32_t kDefaultDragMs = 200;
// Interval of the pointer moves a drag is made of.
constexpr std::uint32_t kDragMoveIntervalMs = 10;

// Bounds of a scenario, checked step by step before a step is expanded, so a
// short file cannot make the reader allocate or the run last without end.
// Longest single wait, lever move or drag: a day of virtual time.
constexpr std::uint32_t kMaxStepMs = 24u * 3600 * 1000;
// Virtual time all steps together may take: also a day.
constexpr std::uint64_t kMaxScenarioMs = 24ull * 3600 * 1000;
// Actions after drags are expanded (a drag of ms is 2 + 2 x ceil(ms / 10)
// actions): 200,000, a few tens of megabytes at most.
constexpr std::size_t kMaxActions = 200000;
// Largest scenario file read.
constexpr std::size_t kMaxScenarioBytes = 16u << 20;

// Returns false and fills error on a syntax error, an unknown field or
// action, or a value out of range.
bool ParseScenario(std::string_view text, Scenario& scenario, ScenarioError& error);

// Snapshot names become file names: letters, digits, '-', '_' and '.', not
// starting with '.', at most 100 characters.
bool ValidSnapshotName(std::string_view name);

}  // namespace korvex::headless
