#pragma once
// The program's command line, parsed without side effects so it can be
// checked on its own: the window's options, the terminal actions' and Qt's
// own, read by the one option parser every part of the program uses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/option_parser.h"
#include "i18n/translate.h"
#include "platform/same_file.h"

namespace korvex::app {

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
    cli::CliRequest request;
    std::string error;  // non-empty: a usage error, refuse to start (status 2)
};

// Every option of the program before --headless. Qt's application object
// takes its own options from the command line itself; they are known here
// so that they are neither refused nor suggested for a typo of ours.
inline constexpr cli::OptionSpec kProgramOptions[] = {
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

// A display scale, or nullopt when the text is none from 0.5 to 4.
inline std::optional<double> ParseScale(const std::string& value) {
    char* end = nullptr;
    const double f = std::strtod(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || !(f >= kMinScale) ||
        !(f <= kMaxScale)) {
        return std::nullopt;
    }
    return f;
}

// A --seconds value, or nullopt when the text is no whole number from 1 to
// 3600.
inline std::optional<std::uint32_t> ParseSeconds(const std::string& value) {
    if (value.empty() || value.size() > 4 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto n = static_cast<std::uint32_t>(std::stoul(value));
    if (n < 1 || n > 3600) return std::nullopt;
    return n;
}

constexpr std::uint32_t kMinReportRate = 1;
constexpr std::uint32_t kMaxReportRate = 1000;

// A report rate, or nullopt when the text is no whole number from 1 to 1000.
inline std::optional<std::uint32_t> ParseReportRate(const std::string& value) {
    if (value.empty() || value.size() > 4 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto hz = static_cast<std::uint32_t>(std::stoul(value));
    if (hz < kMinReportRate || hz > kMaxReportRate) return std::nullopt;
    return hz;
}

// args[0] is the program path. Everything after --headless belongs to the
// runner, which reads it with the same rules; the flags it shares with the
// window (-skipseq, --scale, --verbose) count in every position, so those
// given before --headless are handed to it too, first, so that a runner
// option missing its value at the end still finds none.
inline CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    std::size_t end = args.size();
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if (args[i] == "--headless") {
            end = i;
            break;
        }
    }
    using i18n::Format;
    using i18n::Tr;
    const cli::ParsedOptions p = cli::ParseOptions(args, 1, end, kProgramOptions);
    cl.error = p.error;
    auto refuse = [&cl](std::string message) {
        if (cl.error.empty()) cl.error = std::move(message);
    };

    cl.help = p.Has("--help");
    cl.version = p.Has("--version");
    cl.skipSeq = (!args.empty() && args[0] == "-skipseq") || p.Has("-skipseq");
    cl.verbose = p.Has("--verbose");
    cl.demo = p.Has("--demo");
    cl.sequential = p.Has("--sequential");
    // Only a simulated shifter's lever and switch can be set from here.
    cl.simulate = p.Has("--simulate") || cl.demo || cl.sequential;
    // Only a simulated shifter replays.
    if (const auto* r = p.Last("--replay")) cl.replay = r->value;
    if (const auto* r = p.Last("--record")) cl.record = r->value;
    if (!cl.replay.empty()) cl.simulate = true;
    // Only a simulated shifter's rate can be set.
    if (p.Has("--report-rate")) cl.simulate = true;
    // Only the simulated shifter's joystick can be set wrong.
    if (p.Has("--game-fault")) cl.simulate = true;
    if (const auto* b = p.Last("--bug-report")) cl.bugReport = b->value;
    cl.printUdevRule = p.Has("--print-udev-rule");
    for (const char* once : {"--scale", "--save", "--restore", "--device", "--record", "--replay",
                             "--bug-report", "--report-rate", "--seconds", "--game-fault"}) {
        if (p.Count(once) > 1) refuse(Format(Tr(N_("%s given twice")), once));
    }
    std::string scaleText;
    if (const auto* s = p.Last("--scale")) {
        cl.scale = ParseScale(s->value);
        if (cl.scale) {
            scaleText = s->value;
        } else {
            refuse(Format(Tr(N_("--scale takes a factor from 0.5 to 4, not \"%s\"")),
                          s->value.c_str()));
        }
    }

    if (const auto* rate = p.Last("--report-rate")) {
        cl.reportRateHz = ParseReportRate(rate->value);
        if (!cl.reportRateHz) {
            refuse(Format(Tr(N_("--report-rate takes a whole number of reports a second from 1 to "
                                "1000, not \"%s\"")),
                          rate->value.c_str()));
        }
    }

    // The terminal actions.
    cli::CliRequest& r = cl.request;
    std::vector<std::string> actions;
    for (const auto& g : p.given) {
        cli::Action a = cli::Action::None;
        if (g.name == "--list") a = cli::Action::List;
        if (g.name == "--dump") a = cli::Action::Dump;
        if (g.name == "--save") a = cli::Action::Save;
        if (g.name == "--restore") a = cli::Action::Restore;
        if (g.name == "--backups") a = cli::Action::Backups;
        if (g.name == "--games-see") a = cli::Action::GamesSee;
        if (a == cli::Action::None) continue;
        if (std::find(actions.begin(), actions.end(), g.name) == actions.end()) {
            actions.push_back(g.name);
        }
        r.action = a;
        if (a == cli::Action::Save || a == cli::Action::Restore) r.file = g.value;
    }
    if (actions.size() > 1) {
        refuse(
            Format(Tr(N_("%s and %s cannot go together: one of --list, --dump, --save, --restore, "
                         "--backups and --games-see at a time")),
                   actions[0].c_str(), actions[1].c_str()));
    }
    r.json = p.Has("--json");
    r.force = p.Has("--force");
    r.strict = p.Has("--strict");
    r.simulate = cl.simulate;
    r.sequential = cl.sequential;
    r.reportRateHz = cl.reportRateHz.value_or(0);
    r.verbose = cl.verbose;
    if (const auto* d = p.Last("--device")) r.device = d->value;
    if (r.json && r.action != cli::Action::Dump && r.action != cli::Action::GamesSee) {
        refuse(Tr(N_("--json goes with --dump or --games-see")));
    }
    if (const auto* s = p.Last("--seconds")) {
        const auto seconds = ParseSeconds(s->value);
        if (!seconds) {
            refuse(Format(Tr(N_("--seconds takes a whole number of seconds from 1 to 3600, not "
                                "\"%s\"")),
                          s->value.c_str()));
        } else if (r.action != cli::Action::GamesSee) {
            refuse(Tr(N_("--seconds goes with --games-see")));
        } else {
            r.seconds = *seconds;
        }
    }
    if (const auto* f = p.Last("--game-fault")) {
        r.gameFault = f->value;
        if (f->value != "wrong" && f->value != "missing" && f->value != "neutral" &&
            f->value != "none") {
            refuse(Format(Tr(N_("--game-fault takes wrong, missing, neutral or none, not \"%s\"")),
                          f->value.c_str()));
        }
    }
    // --force replaces a read-only file too.
    const bool writes =
        r.action == cli::Action::Save || (r.action == cli::Action::None && !cl.bugReport.empty());
    if (r.force && r.action != cli::Action::Restore && !writes) {
        refuse(Tr(N_("--force goes with --restore, --save or --bug-report")));
    }
    if (r.strict && r.action != cli::Action::Restore) {
        refuse(Tr(N_("--strict goes with --restore")));
    }
    if (!r.device.empty() && r.action == cli::Action::None) {
        refuse(Tr(
            N_("--device goes with --list, --dump, --save, --restore, --backups or --games-see")));
    }
    if (r.action != cli::Action::None) {
        const std::string action = actions.front();
        const auto notTogether = [&](const std::string& a, const char* b) {
            refuse(Format(Tr(N_("%s and %s cannot go together")), a.c_str(), b));
        };
        if (end < args.size()) notTogether(action, "--headless");
        if (cl.scale) {
            refuse(Format(Tr(N_("--scale is for the window; it does not go with %s")),
                          action.c_str()));
        }
        if (cl.printUdevRule) notTogether(action, "--print-udev-rule");
    }
    // Handed on so that a terminal action refuses to start as the window does.
    r.error = cl.error;

    if (!cl.bugReport.empty()) {
        if (r.action != cli::Action::None)
            refuse(Tr(N_("--bug-report runs --list and --dump itself")));
        if (end < args.size()) {
            refuse(Format(Tr(N_("%s and %s cannot go together")), "--bug-report", "--headless"));
        }
        if (SameFile(cl.bugReport, cl.record) || SameFile(cl.bugReport, cl.replay)) {
            refuse(Tr(N_("--bug-report names the recording's file")));
        }
        // "-" is standard output, a file like any other.
        if (cl.bugReport == "-" &&
            (SameFileAsDescriptor(1, cl.record) || SameFileAsDescriptor(1, cl.replay))) {
            refuse(Tr(N_("--bug-report names the recording's file")));
        }
    }
    // A run never writes over a file it reads or writes under another option,
    // whatever the names ("a" and "./a", a link and its target): the file
    // would be lost, or hold two things at once.
    if (SameFile(cl.record, cl.replay)) {
        refuse(Tr(N_("--record and --replay name the same file")));
    }
    if (r.action == cli::Action::Save || r.action == cli::Action::Restore) {
        // "-" is standard output or input; "previous" a backup of the shifter's.
        const bool aFile =
            r.file != "-" && !(r.action == cli::Action::Restore && r.file == "previous");
        const char* action = r.action == cli::Action::Save ? "--save" : "--restore";
        if (aFile && SameFile(r.file, cl.record)) {
            refuse(Format(Tr(N_("%s and %s name the same file")), action, "--record"));
        }
        if (aFile && r.action == cli::Action::Save && SameFile(r.file, cl.replay)) {
            refuse(Format(Tr(N_("%s and %s name the same file")), action, "--replay"));
        }
        // "-" is a file too: the recording would empty the calibration it
        // reads, or mix into the one it writes.
        const int standard = r.action == cli::Action::Save ? 1 : 0;  // output, input
        const char* stream =
            r.action == cli::Action::Save ? N_("standard output") : N_("standard input");
        if (r.file == "-" && SameFileAsDescriptor(standard, cl.record)) {
            refuse(Format(Tr(N_("%s is the file --record names")), Tr(stream)));
        }
        if (r.file == "-" && r.action == cli::Action::Save &&
            SameFileAsDescriptor(standard, cl.replay)) {
            refuse(Format(Tr(N_("%s is the file --replay names")), Tr(stream)));
        }
    }
    if (end < args.size()) {
        cl.headless = true;
        if (cl.printUdevRule) {
            refuse(
                Format(Tr(N_("%s and %s cannot go together")), "--print-udev-rule", "--headless"));
        }
        // The runner records with its own --record; a scenario names its replay.
        if (!cl.record.empty()) refuse(Tr(N_("--record goes after --headless for a scenario run")));
        if (!cl.replay.empty()) {
            refuse(Tr(N_("--replay does not go with --headless: a scenario names its recording")));
        }
        if (p.Has("--report-rate")) {
            refuse(
                Tr(N_("--report-rate does not go with --headless: a scenario gives its "
                      "\"report_rate_hz\"")));
        }
        if (p.Has("--game-fault")) {
            refuse(Format(Tr(N_("%s and %s cannot go together")), "--game-fault", "--headless"));
        }
        std::vector<std::string> before;
        if (cl.skipSeq) before.push_back("-skipseq");
        if (cl.scale) before.push_back("--scale=" + scaleText);
        if (cl.verbose) before.push_back("--verbose");
        cl.headlessArgs = before;
        for (std::size_t k = end + 1; k < args.size(); ++k) {
            if (args[k] == "-skipseq") cl.skipSeq = true;
            cl.headlessArgs.push_back(args[k]);
        }
    }
    return cl;
}

}  // namespace korvex::app
