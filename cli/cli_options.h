#pragma once
// The command-line actions that work on a shifter without the window:
// --list, --dump [--json], --save FILE, --restore FILE|previous [--force] [--strict],
// --backups, --games-see [--json] [--seconds N], each with --device PATH, --simulate and
// --verbose. The whole command line is read by app/command_line.h; this is its part for the
// actions.
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/translate.h"

namespace korvex::cli {

// The line under a usage error.
inline constexpr const char* kOptionsHint = N_("(korvex-tool --help lists the options)");

enum class Action { None, List, Dump, Save, Restore, Backups, GamesSee };

// --games-see watches this long unless --seconds says otherwise.
inline constexpr std::uint32_t kGamesSeeSeconds = 10;

struct CliRequest {
    Action action = Action::None;
    bool json = false;    // --dump --json, --games-see --json
    bool force = false;   // --restore despite another serial number
    bool strict = false;  // --restore refuses a file with an unknown field
    bool simulate = false;
    bool sequential = false;         // the simulated shifter's mode switch at sequential
    std::uint32_t reportRateHz = 0;  // the simulated shifter's report rate; 0: its default
    bool verbose = false;
    std::string file;                          // --save / --restore; "-": standard output / input;
                                               // --restore previous: the shifter's newest backup
    std::string device;                        // --device PATH
    std::uint32_t seconds = kGamesSeeSeconds;  // --games-see --seconds N
    std::string gameFault;  // the simulated joystick's fault (--game-fault); empty: none
    std::string error;      // non-empty: a usage error (exit status 2)
};

// The command line's action part (args[0] is the program path). Action
// stays None (and error empty) when no action option is given: the window
// or the headless runner starts then.
CliRequest ParseCliRequest(const std::vector<std::string>& args);

}  // namespace korvex::cli
