#pragma once
// The command-line actions that work on a shifter without the window:
// --list, --dump [--json], --save FILE, --restore FILE [--force], each with
// --device PATH, --simulate and --verbose. Parsed without side effects.
#include <string>
#include <vector>

namespace korvex::cli {

enum class Action { None, List, Dump, Save, Restore };

struct CliRequest {
    Action action = Action::None;
    bool json = false;   // --dump --json
    bool force = false;  // --restore despite another serial number
    bool simulate = false;
    bool verbose = false;
    std::string file;    // --save / --restore
    std::string device;  // --device PATH
    std::string error;   // non-empty: a usage error (exit status 2)
};

// args[0] is the program path; everything after --headless belongs to the
// scenario runner and is not looked at. Action stays None (and error empty)
// when no action option is given: the window starts then.
CliRequest ParseCliRequest(const std::vector<std::string>& args);

}  // namespace korvex::cli
