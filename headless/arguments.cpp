#include "headless/arguments.h"

#include <charconv>
#include <set>

namespace korvex::headless {

const char* const kHeadlessUsage =
    "usage: korvex-tool --headless --scenario FILE [--events FILE] [--snapshots DIR]\n"
    "                   [--scale F] [--fit-candidates N] [--verbose] [-skipseq]\n"
    "  --scenario FILE       the scenario to run (JSON, see docs/scenarios.md)\n"
    "  --events FILE         write the event log there (default: standard output)\n"
    "  --snapshots DIR       write snapshot steps as DIR/NAME.png (created if missing)\n"
    "  --record FILE         record the run's links there (docs/recording.md)\n"
    "  --scale F             display scale, DPI = 96 x F, from 0.5 to 4 (default 1)\n"
    "  --fit-candidates N    seeding candidates per gear-zone fit, 1 to 100000 (default 60)\n"
    "  --verbose             diagnostic lines also to standard error\n"
    "  -skipseq              show only the eight H8 gate tiles\n";

namespace {

bool ParseDouble(const std::string& s, double& value) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end;
}

bool ParseInt(const std::string& s, int& value) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && p == end;
}

}  // namespace

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessArgs& out,
                       std::string& error) {
    HeadlessArgs result;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // The program's own switch, should a caller pass it along.
        if (name == "--headless" && !hasValue) continue;
        if (name == "--help" || name == "-h") {
            result.help = true;
            continue;
        }
        if (name == "--verbose" && !hasValue) {
            result.verbose = true;
            continue;
        }
        if (name == "-skipseq") {
            result.skipSeq = true;
            continue;
        }
        static const std::set<std::string> kWithValue{
            "--scenario", "--events", "--snapshots", "--scale", "--fit-candidates", "--record"};
        if (!kWithValue.count(name)) {
            error = "unknown argument \"" + args[i] + "\"";
            return false;
        }
        if (!seen.insert(name).second) {
            error = name + " given twice";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--scenario") {
            result.scenario = value;
        } else if (name == "--events") {
            result.events = value;
        } else if (name == "--snapshots") {
            result.snapshots = value;
        } else if (name == "--record") {
            result.record = value;
        } else if (name == "--scale") {
            if (!ParseDouble(value, result.scale) ||
                !(result.scale >= 0.5 && result.scale <= 4.0)) {
                error = "--scale needs a number from 0.5 to 4, not \"" + value + "\"";
                return false;
            }
        } else if (name == "--fit-candidates") {
            if (!ParseInt(value, result.fitCandidates) || result.fitCandidates < 1 ||
                result.fitCandidates > 100000) {
                error =
                    "--fit-candidates needs a whole number from 1 to 100000, not \"" + value + "\"";
                return false;
            }
        }
    }
    if (result.scenario.empty() && !result.help) {
        error = "--scenario FILE is required";
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace korvex::headless
