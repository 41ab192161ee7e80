#pragma once
// The command-line actions (--list, --dump, --save, --restore) of the
// program: found before the window's options are looked at.
#include <ostream>
#include <string>
#include <vector>

#include "app/link_recording.h"
#include "cli/cli_options.h"
#include "i18n/translate.h"
#include "platform/diagnostics.h"

namespace korvex::app {

// The actions' part of --help.
inline constexpr const char* kActionHelp =
    N_("\n"
       "Actions without the window (exit status 0 done, 1 failed, 2 refused):\n"
       "  --list              list every shifter: path, product, serial, firmware, access\n"
       "  --dump [--json]     print the values the shifter stores\n"
       "  --save FILE         save them into a calibration file (JSON); - for FILE is\n"
       "                      standard output\n"
       "  --restore FILE      write a calibration file back, read back and compare; -\n"
       "                      for FILE is standard input, previous the newest backup\n"
       "    --force           ... even to a shifter with another serial number\n"
       "    --strict          ... refusing a file with a field it does not know (without\n"
       "                      it such a field is named in a warning and not read)\n"
       "  --backups           list the backups, newest first: kept before every write to\n"
       "                      the shifter's memory (a restore; in the window a\n"
       "                      calibration, Apply, Restore previous)\n"
       "  --device PATH       the shifter to use when several are attached\n"
       "  (with --simulate, --demo or --sequential they run against a simulated shifter)\n"
       "\n"
       "An unknown option, a missing or malformed value, an operand, or options that\n"
       "do not go together are a usage error (status 2); --help and --version win\n"
       "over everything else; -- ends the options.\n");

// What games see, after the actions' part of --help.
inline constexpr const char* kGamesSeeHelp =
    N_("\n"
       "What games see (the shifter's game nodes, read only, never grabbed):\n"
       "  --games-see         list the game nodes, print each gate of the shifter and\n"
       "                      each button of the game as they change, then a table of\n"
       "                      gates and buttons with a warning for each mismatch\n"
       "    --seconds N       ... for N seconds (default 10); Ctrl+C ends it sooner\n"
       "    --json            ... as one JSON document at the end\n"
       "  --game-fault KIND   the simulated joystick maps a gate wrong: wrong (gear 4\n"
       "                      gives gear 3's button), missing (gear 5 none), neutral\n"
       "                      (a button held in neutral) or none (no game node)\n");

// Runs the action the command line asks for, its link recorded or replayed
// as linkRecording says; returns the exit status.
int RunCliAction(const cli::CliRequest& request, const char* version, LinkRecording& linkRecording);
// The same with its output, errors and diagnostic lines where the caller
// says (the bug report); nodes, when given, gets the paths of the shifters
// found.
int RunCliActionOn(const cli::CliRequest& request, const char* version,
                   LinkRecording& linkRecording, std::ostream& out, std::ostream& err,
                   Diagnostics& diag, std::vector<std::string>* nodes = nullptr);

}  // namespace korvex::app
