#pragma once
// --record FILE and --replay FILE, as the window and the terminal actions
// take them ("--record=FILE" too). Parsed without side effects.
#include <string>
#include <vector>

namespace korvex::recording {

struct RecordingOptions {
    std::string record;  // empty: not recording
    std::string replay;  // empty: not replaying (else the simulated shifter plays it)
    std::string error;   // non-empty: a usage error
};

// args[0] is the program path; the runner's part after --headless is not
// looked at (it has a --record of its own).
RecordingOptions ParseRecordingOptions(const std::vector<std::string>& args);

// Whether a is one of these options, and whether its value is the next
// argument: for parsers that skip what they do not handle. Inline: the
// window's own parser is a header too.
inline bool IsRecordingOption(const std::string& a, bool& takesValue) {
    for (const std::string name : {"--record", "--replay"}) {
        if (a == name) {
            takesValue = true;
            return true;
        }
        if (a.rfind(name + "=", 0) == 0) {
            takesValue = false;
            return true;
        }
    }
    return false;
}

}  // namespace korvex::recording
