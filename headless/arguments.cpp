/*
 * Turns the headless command line into a HeadlessArgs. The option parser first sorts the arguments
 * by the table of known options, then the values it collected are converted and range-checked
 * here. Results gather in a local copy that reaches the caller only on success. Of several faults
 * one is reported, those from the option parser taking precedence.
 */
#include "headless/arguments.h"

#include <charconv>

#include "cli/option_parser.h"
#include "i18n/translate.h"

namespace korvex::headless {

// The limits for --scale and --fit-candidates stand here, in the option table and in the checks
// and messages of ParseHeadlessArgs, so a change must reach all of them.
const char* const kHeadlessUsage =
    N_("usage: korvex-tool --headless --scenario FILE [--events FILE] [--snapshots DIR]\n"
       "                   [--record FILE] [--scale F] [--fit-candidates N] [--verbose]\n"
       "                   [-skipseq]\n"
       "  --scenario FILE       the scenario to run (JSON, see docs/scenarios.md)\n"
       "  --events FILE         write the event log there (default: standard output)\n"
       "  --snapshots DIR       write snapshot steps as DIR/NAME.png (created if missing)\n"
       "  --record FILE         record the run's links there (docs/recording.md)\n"
       "  --scale F             display scale, DPI = 96 x F, from 0.5 to 4 (default 1)\n"
       "  --fit-candidates N    seeding candidates per gear-zone fit, 1 to 100000 (default 60)\n"
       "  --verbose             diagnostic lines also to standard error\n"
       "  -skipseq              show only the eight H8 gate tiles\n");

namespace {

// The second field of -h names --help, the only spelling ParseHeadlessArgs asks for.
constexpr cli::OptionSpec kRunnerOptions[] = {
    // The program's own switch, should a caller pass it along.
    {"--headless", "", false, "", false},
    {"--help", "", false, "", true},
    {"-h", "--help", false, "", false},
    {"--verbose", "", false, "", true},
    {"-skipseq", "", false, "", true},
    {"--scenario", "", true, N_("FILE"), true},
    {"--events", "", true, N_("FILE"), true},
    {"--snapshots", "", true, N_("DIR"), true},
    {"--record", "", true, N_("FILE"), true},
    {"--scale", "", true, N_("number from 0.5 to 4"), true},
    {"--fit-candidates", "", true, N_("whole number from 1 to 100000"), true},
};

// from_chars ignores the locale, so the decimal point is a dot in every language. The end check
// refuses trailing text: "2x" stops at the x and fails.
bool ParseDouble(const std::string& s, double& value) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end;
}

// The whole string must be used here too: "1.5" stops at the dot and is refused, and a number too
// large for int fails through ec.
bool ParseInt(const std::string& s, int& value) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end;
}

}  // namespace

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessArgs& out,
                       std::string& error) {
    using i18n::Format;
    using i18n::Tr;
    const cli::ParsedOptions p = cli::ParseOptions(args, 0, args.size(), kRunnerOptions);
    HeadlessArgs result;
    result.help = p.Has("--help");
    result.verbose = p.Has("--verbose");
    result.skipSeq = p.Has("-skipseq");
    // --help wins over everything else, as for the program.
    if (result.help) {
        out = std::move(result);
        return true;
    }
    // Also clears what the caller left in error, which the final check relies on; refuse then
    // keeps the first fault.
    error = p.error;
    auto refuse = [&error](std::string message) {
        if (error.empty()) error = std::move(message);
    };
    for (const auto& g : p.given) {
        if (g.value.empty()) continue;
        // Tested before any conversion, so a repeated option is refused even if both values agree.
        if (p.Count(g.name) > 1) {
            refuse(Format(Tr(N_("%s given twice")), g.name.c_str()));
        } else if (g.name == "--scenario") {
            result.scenario = g.value;
        } else if (g.name == "--events") {
            result.events = g.value;
        } else if (g.name == "--snapshots") {
            result.snapshots = g.value;
        } else if (g.name == "--record") {
            result.record = g.value;
        } else if (g.name == "--scale") {
            // The negated range test also refuses "nan", which from_chars accepts: both
            // comparisons are false for it.
            if (!ParseDouble(g.value, result.scale) ||
                !(result.scale >= 0.5 && result.scale <= 4.0)) {
                refuse(Format(Tr(N_("--scale needs a number from 0.5 to 4, not \"%s\"")),
                              g.value.c_str()));
            }
        } else if (g.name == "--fit-candidates") {
            // An explicit 0 is refused, so 0 in the result means the option was not given.
            if (!ParseInt(g.value, result.fitCandidates) || result.fitCandidates < 1 ||
                result.fitCandidates > 100000) {
                refuse(Format(Tr(N_("--fit-candidates needs a whole number from 1 to 100000, "
                                    "not \"%s\"")),
                              g.value.c_str()));
            }
        }
    }
    if (result.scenario.empty()) refuse(Tr(N_("--scenario FILE is required")));
    if (!error.empty()) return false;
    out = std::move(result);
    return true;
}

}  // namespace korvex::headless
