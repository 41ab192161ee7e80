#pragma once
// The command-line actions (--list, --dump, --save, --restore) of the
// program: found before the window's options are looked at.
#include <optional>
#include <string>
#include <vector>

namespace korvex::app {

// The actions' part of --help.
inline constexpr const char* kActionHelp =
    "\n"
    "Actions without the window (exit status 0 done, 1 failed, 2 refused):\n"
    "  --list              list every shifter: path, product, serial, firmware, access\n"
    "  --dump [--json]     print the values the shifter stores\n"
    "  --save FILE         save them into a calibration file (JSON)\n"
    "  --restore FILE      write a calibration file back, read back and compare\n"
    "    --force           ... even to a shifter with another serial number\n"
    "  --device PATH       the shifter to use when several are attached\n"
    "  (with --simulate they run against a simulated shifter)\n";

// The exit status when the command line asks for an action (or misuses one
// of its options); nullopt when the window or the headless runner goes on.
std::optional<int> RunCliAction(const std::vector<std::string>& args, const char* version);

}  // namespace korvex::app
