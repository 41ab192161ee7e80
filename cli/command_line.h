#pragma once
// The program's command line, parsed without side effects so it can be
// checked on its own: the window's options, the terminal actions' and Qt's
// own, read by the one option parser every part of the program uses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/option_parser.h"
#include "i18n/translate.h"

namespace korvex::cli {

struct CommandLine {
    // "-skipseq" anywhere, the program path included; exact and
    // case-sensitive: the only switch the dialog itself knows.
    bool skipSeq = false;
    bool help = false;
    bool version = false;
    bool simulate = false;
    bool demo = false;  // scripts the simulated lever (screenshots)
    // The simulated shifter starts with its mode switch at sequential.
    bool sequential = false;
    bool printUdevRule = false;
    bool verbose = false;
    std::optional<double> scale;  // replaces the screen's DPI factor
    bool headless = false;
    // The runner's arguments: the shared flags given before --headless, then
    // everything after it.
    std::vector<std::string> headlessArgs;
    // The window's and the terminal actions' link recorded there / a
    // simulated shifter playing this recording (empty: none).
    std::string record;
    std::string replay;
    std::string bugReport;  // --bug-report FILE (empty: none)
    // The simulated shifter's status reports a second (--report-rate).
    std::optional<std::uint32_t> reportRateHz;
    // A terminal action (Action::None: the window or the runner).
    CliRequest request;
    std::string error;  // non-empty: a usage error, refuse to start (status 2)
};

// Every option of the program before --headless. Qt's application object
// takes its own options from the command line itself; they are known here
// so that they are neither refused nor suggested for a typo of ours.
inline constexpr OptionSpec kProgramOptions[] = {
    {"-skipseq", "", false, "", true},
    {"--help", "", false, "", true},
    {"-h", "--help", false, "", false},
    {"--version", "", false, "", true},
    {"-v", "--version", false, "", false},
    {"-V", "--version", false, "", false},
    {"--simulate", "", false, "", true},
    {"--demo", "", false, "", true},
    {"--sequential", "", false, "", true},
    {"--print-udev-rule", "", false, "", true},
    {"--verbose", "", false, "", true},
    {"--scale", "", true, N_("factor, for example --scale 1.5"), true},
    {"--headless", "", false, "", true},
    {"--list", "", false, "", true},
    {"--dump", "", false, "", true},
    {"--json", "", false, "", true},
    {"--save", "", true, N_("FILE (- for standard output)"), true},
    {"--restore", "", true, N_("FILE (- for standard input, previous for the newest backup)"),
     true},
    {"--backups", "", false, "", true},
    {"--games-see", "", false, "", true},
    {"--seconds", "", true, N_("N, a whole number of seconds from 1 to 3600"), true},
    {"--game-fault", "", true, N_("KIND: wrong, missing, neutral or none"), true},
    {"--force", "", false, "", true},
    {"--strict", "", false, "", true},
    {"--device", "", true, N_("PATH (as --list shows it)"), true},
    {"--record", "", true, N_("FILE to record the link into"), true},
    {"--replay", "", true, N_("FILE (a recording)"), true},
    {"--bug-report", "", true, N_("FILE to write the report into"), true},
    {"--report-rate", "", true, N_("HZ, status reports a second from 1 to 1000"), true},
    // Qt's, with one dash or two; the first group takes a value.
    {"-platform", "qt", true, "", false},
    {"-platformpluginpath", "qt", true, "", false},
    {"-platformtheme", "qt", true, "", false},
    {"-plugin", "qt", true, "", false},
    {"-qwindowgeometry", "qt", true, "", false},
    {"-qwindowicon", "qt", true, "", false},
    {"-qwindowtitle", "qt", true, "", false},
    {"-style", "qt", true, "", false},
    {"-stylesheet", "qt", true, "", false},
    {"-display", "qt", true, "", false},
    {"-geometry", "qt", true, "", false},
    {"-session", "qt", true, "", false},
    {"-qmljsdebugger", "qt", true, "", false},
    {"--platform", "qt", true, "", false},
    {"--platformpluginpath", "qt", true, "", false},
    {"--platformtheme", "qt", true, "", false},
    {"--plugin", "qt", true, "", false},
    {"--qwindowgeometry", "qt", true, "", false},
    {"--qwindowicon", "qt", true, "", false},
    {"--qwindowtitle", "qt", true, "", false},
    {"--style", "qt", true, "", false},
    {"--stylesheet", "qt", true, "", false},
    {"--display", "qt", true, "", false},
    {"--geometry", "qt", true, "", false},
    {"--session", "qt", true, "", false},
    {"--qmljsdebugger", "qt", true, "", false},
    {"-reverse", "qt", false, "", false},
    {"-widgetcount", "qt", false, "", false},
    {"-nograb", "qt", false, "", false},
    {"-dograb", "qt", false, "", false},
    {"-sync", "qt", false, "", false},
};

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4.0;
constexpr std::uint32_t kMinReportRate = 1;
constexpr std::uint32_t kMaxReportRate = 1000;

// args[0] is the program path. Everything after --headless belongs to the
// runner, which reads it with the same rules; the flags it shares with the
// window (-skipseq, --scale, --verbose) count in every position, so those
// given before --headless are handed to it too, first, so that a runner
// option missing its value at the end still finds none.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace korvex::cli
