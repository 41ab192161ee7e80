#pragma once
// The headless command line: pure parsing, no files touched.
#include <string>
#include <vector>

namespace korvex::headless {

struct HeadlessArgs {
    std::string scenario;
    std::string events;     // empty: standard output
    std::string snapshots;  // empty: snapshot steps do nothing
    std::string record;     // empty: no recording of the run's links
    double scale = 1.0;
    int fitCandidates = 0;  // 0: the runner's default
    bool verbose = false;
    bool skipSeq = false;  // "-skipseq": only the eight H8 gate tiles
    bool help = false;
};

extern const char* const kHeadlessUsage;

// Read by the program's one option parser (cli/option_parser.h): "--opt
// value" or "--opt=value" in any order, "-skipseq" anywhere, "--" ends the
// options. Returns false with a reason for an unknown (with the nearest
// known one) or repeated option, a missing or bad value, an operand or a
// missing --scenario; --help wins over all of these.
bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessArgs& out, std::string& error);

}  // namespace korvex::headless
