#include "cli/command_line.h"

#include <algorithm>
#include <cstdlib>

#include "platform/same_file.h"

namespace korvex::cli {

namespace {

using i18n::Format;
using i18n::Tr;

// The first usage error is the one shown.
void Refuse(CommandLine& cl, std::string message) {
    if (cl.error.empty()) cl.error = std::move(message);
}

// A display scale, or nullopt when the text is none from 0.5 to 4.
std::optional<double> ParseScale(const std::string& value) {
    char* end = nullptr;
    const double f = std::strtod(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || !(f >= kMinScale) ||
        !(f <= kMaxScale)) {
        return std::nullopt;
    }
    return f;
}

// A whole number from low to high written in at most four digits (both
// ranges end below 10000), or nullopt.
std::optional<std::uint32_t> WholeNumber(const std::string& value, std::uint32_t low,
                                         std::uint32_t high) {
    if (value.empty() || value.size() > 4 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto n = static_cast<std::uint32_t>(std::stoul(value));
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Where the runner's part starts: the index of --headless, or the end.
std::size_t HeadlessStart(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if (args[i] == "--headless") return i;
    }
    return args.size();
}

// The switches, and what they imply.
void ReadSwitches(const std::vector<std::string>& args, const ParsedOptions& p, CommandLine& cl) {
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
}

// The options' values; returns --scale's text as given, for the runner.
std::string ReadValues(const ParsedOptions& p, CommandLine& cl) {
    for (const char* once : {"--scale", "--save", "--restore", "--device", "--record", "--replay",
                             "--bug-report", "--report-rate", "--seconds", "--game-fault"}) {
        if (p.Count(once) > 1) Refuse(cl, Format(Tr(N_("%s given twice")), once));
    }
    std::string scaleText;
    if (const auto* s = p.Last("--scale")) {
        cl.scale = ParseScale(s->value);
        if (cl.scale) {
            scaleText = s->value;
        } else {
            Refuse(cl, Format(Tr(N_("--scale takes a factor from 0.5 to 4, not \"%s\"")),
                              s->value.c_str()));
        }
    }

    if (const auto* rate = p.Last("--report-rate")) {
        cl.reportRateHz = WholeNumber(rate->value, kMinReportRate, kMaxReportRate);
        if (!cl.reportRateHz) {
            Refuse(cl,
                   Format(Tr(N_("--report-rate takes a whole number of reports a second from 1 to "
                                "1000, not \"%s\"")),
                          rate->value.c_str()));
        }
    }
    return scaleText;
}

// The terminal action and the options that go with one only.
void ReadAction(const ParsedOptions& p, bool headless, CommandLine& cl) {
    CliRequest& r = cl.request;
    std::vector<std::string> actions;
    for (const auto& g : p.given) {
        Action a = Action::None;
        if (g.name == "--list") a = Action::List;
        if (g.name == "--dump") a = Action::Dump;
        if (g.name == "--save") a = Action::Save;
        if (g.name == "--restore") a = Action::Restore;
        if (g.name == "--backups") a = Action::Backups;
        if (g.name == "--games-see") a = Action::GamesSee;
        if (a == Action::None) continue;
        if (std::find(actions.begin(), actions.end(), g.name) == actions.end()) {
            actions.push_back(g.name);
        }
        r.action = a;
        if (a == Action::Save || a == Action::Restore) r.file = g.value;
    }
    if (actions.size() > 1) {
        Refuse(cl, Format(Tr(N_("%s and %s cannot go together: one of --list, --dump, --save, "
                                "--restore, --backups and --games-see at a time")),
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
    if (r.json && r.action != Action::Dump && r.action != Action::GamesSee) {
        Refuse(cl, Tr(N_("--json goes with --dump or --games-see")));
    }
    if (const auto* s = p.Last("--seconds")) {
        const auto seconds = WholeNumber(s->value, 1, 3600);
        if (!seconds) {
            Refuse(cl, Format(Tr(N_("--seconds takes a whole number of seconds from 1 to 3600, "
                                    "not \"%s\"")),
                              s->value.c_str()));
        } else if (r.action != Action::GamesSee) {
            Refuse(cl, Tr(N_("--seconds goes with --games-see")));
        } else {
            r.seconds = *seconds;
        }
    }
    if (const auto* f = p.Last("--game-fault")) {
        r.gameFault = f->value;
        if (f->value != "wrong" && f->value != "missing" && f->value != "neutral" &&
            f->value != "none") {
            Refuse(cl,
                   Format(Tr(N_("--game-fault takes wrong, missing, neutral or none, not \"%s\"")),
                          f->value.c_str()));
        }
    }
    // --force replaces a read-only file too.
    const bool writes =
        r.action == Action::Save || (r.action == Action::None && !cl.bugReport.empty());
    if (r.force && r.action != Action::Restore && !writes) {
        Refuse(cl, Tr(N_("--force goes with --restore, --save or --bug-report")));
    }
    if (r.strict && r.action != Action::Restore) {
        Refuse(cl, Tr(N_("--strict goes with --restore")));
    }
    if (!r.device.empty() && r.action == Action::None) {
        Refuse(cl, Tr(N_("--device goes with --list, --dump, --save, --restore, --backups or "
                         "--games-see")));
    }
    if (r.action != Action::None) {
        const std::string action = actions.front();
        const auto notTogether = [&](const std::string& a, const char* b) {
            Refuse(cl, Format(Tr(N_("%s and %s cannot go together")), a.c_str(), b));
        };
        if (headless) notTogether(action, "--headless");
        if (cl.scale) {
            Refuse(cl, Format(Tr(N_("--scale is for the window; it does not go with %s")),
                              action.c_str()));
        }
        if (cl.printUdevRule) notTogether(action, "--print-udev-rule");
    }
}

// A run never writes over a file it reads or writes under another option,
// whatever the names ("a" and "./a", a link and its target): the file would
// be lost, or hold two things at once.
void RefuseOneFileTwice(bool headless, CommandLine& cl) {
    const CliRequest& r = cl.request;
    if (!cl.bugReport.empty()) {
        if (r.action != Action::None)
            Refuse(cl, Tr(N_("--bug-report runs --list and --dump itself")));
        if (headless) {
            Refuse(cl,
                   Format(Tr(N_("%s and %s cannot go together")), "--bug-report", "--headless"));
        }
        if (SameFile(cl.bugReport, cl.record) || SameFile(cl.bugReport, cl.replay)) {
            Refuse(cl, Tr(N_("--bug-report names the recording's file")));
        }
        // "-" is standard output, a file like any other.
        if (cl.bugReport == "-" &&
            (SameFileAsDescriptor(1, cl.record) || SameFileAsDescriptor(1, cl.replay))) {
            Refuse(cl, Tr(N_("--bug-report names the recording's file")));
        }
    }
    if (SameFile(cl.record, cl.replay)) {
        Refuse(cl, Tr(N_("--record and --replay name the same file")));
    }
    if (r.action == Action::Save || r.action == Action::Restore) {
        // "-" is standard output or input; "previous" a backup of the shifter's.
        const bool aFile = r.file != "-" && !(r.action == Action::Restore && r.file == "previous");
        const char* action = r.action == Action::Save ? "--save" : "--restore";
        if (aFile && SameFile(r.file, cl.record)) {
            Refuse(cl, Format(Tr(N_("%s and %s name the same file")), action, "--record"));
        }
        if (aFile && r.action == Action::Save && SameFile(r.file, cl.replay)) {
            Refuse(cl, Format(Tr(N_("%s and %s name the same file")), action, "--replay"));
        }
        // "-" is a file too: the recording would empty the calibration it
        // reads, or mix into the one it writes.
        const int standard = r.action == Action::Save ? 1 : 0;  // output, input
        const char* stream =
            r.action == Action::Save ? N_("standard output") : N_("standard input");
        if (r.file == "-" && SameFileAsDescriptor(standard, cl.record)) {
            Refuse(cl, Format(Tr(N_("%s is the file --record names")), Tr(stream)));
        }
        if (r.file == "-" && r.action == Action::Save &&
            SameFileAsDescriptor(standard, cl.replay)) {
            Refuse(cl, Format(Tr(N_("%s is the file --replay names")), Tr(stream)));
        }
    }
}

// The runner's arguments: the shared flags given before --headless, then
// everything after it; and what does not go with a runner.
void HandOnToRunner(const std::vector<std::string>& args, std::size_t end, const ParsedOptions& p,
                    const std::string& scaleText, CommandLine& cl) {
    cl.headless = true;
    if (cl.printUdevRule) {
        Refuse(cl,
               Format(Tr(N_("%s and %s cannot go together")), "--print-udev-rule", "--headless"));
    }
    // The runner records with its own --record; a scenario names its replay.
    if (!cl.record.empty()) {
        Refuse(cl, Tr(N_("--record goes after --headless for a scenario run")));
    }
    if (!cl.replay.empty()) {
        Refuse(cl, Tr(N_("--replay does not go with --headless: a scenario names its recording")));
    }
    if (p.Has("--report-rate")) {
        Refuse(cl, Tr(N_("--report-rate does not go with --headless: a scenario gives its "
                         "\"report_rate_hz\"")));
    }
    if (p.Has("--game-fault")) {
        Refuse(cl, Format(Tr(N_("%s and %s cannot go together")), "--game-fault", "--headless"));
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

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    const std::size_t end = HeadlessStart(args);
    const bool headless = end < args.size();
    const ParsedOptions p = ParseOptions(args, 1, end, kProgramOptions);
    cl.error = p.error;
    ReadSwitches(args, p, cl);
    const std::string scaleText = ReadValues(p, cl);
    ReadAction(p, headless, cl);
    // Handed on so that a terminal action refuses to start as the window does.
    cl.request.error = cl.error;
    RefuseOneFileTwice(headless, cl);
    if (headless) HandOnToRunner(args, end, p, scaleText, cl);
    return cl;
}

}  // namespace korvex::cli
