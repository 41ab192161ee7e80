#pragma once
// The program's command line, parsed without side effects so it can be
// checked on its own.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "recording/recording_options.h"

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
    std::string error;  // non-empty: refuse to start
    // Options the program does not know: ignored, as they always were, but
    // each is named in a warning so that a typo does not go unnoticed.
    std::vector<std::string> unknown;
};

// Options Qt's application object takes from the command line itself; the
// first group takes a value.
inline bool IsToolkitOption(const std::string& a, bool& takesValue) {
    static const char* const kWithValue[] = {"-platform",        "-platformpluginpath",
                                             "-platformtheme",   "-plugin",
                                             "-qwindowgeometry", "-qwindowicon",
                                             "-qwindowtitle",    "-style",
                                             "-stylesheet",      "-display",
                                             "-geometry",        "-session",
                                             "-qmljsdebugger"};
    static const char* const kFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    for (const char* o : kWithValue) {
        const std::string name(o);
        if (a == name || a == "-" + name) {
            takesValue = true;
            return true;
        }
        if (a.rfind(name + "=", 0) == 0 || a.rfind("-" + name + "=", 0) == 0) {
            takesValue = false;
            return true;
        }
    }
    for (const char* o : kFlags) {
        if (a == o) {
            takesValue = false;
            return true;
        }
    }
    return false;
}

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4.0;

// args[0] is the program path. Unknown arguments are ignored, as they always
// were, and listed in `unknown`; a malformed value of a known option is an error. Everything after
// --headless belongs to the runner; the flags it shares with the window
// (-skipseq, --scale, --verbose) count in every position, so those given
// before --headless are handed to it too, first, so that a runner option
// missing its value at the end still finds none.
inline CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    bool skipSeqBefore = false;
    std::string scaleText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-skipseq") skipSeqBefore = true;
        if (i == 0) continue;
        if (a == "--headless") {
            cl.headless = true;
            for (std::size_t k = i + 1; k < args.size(); ++k) {
                if (args[k] == "-skipseq") cl.skipSeq = true;
                cl.headlessArgs.push_back(args[k]);
            }
            break;
        }
        bool takesValue = false;
        if (a == "-skipseq") {
            // Taken above.
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version" || a == "-v" || a == "-V") {
            cl.version = true;
        } else if (a == "--simulate") {
            cl.simulate = true;
        } else if (a == "--demo") {
            cl.simulate = true;
            cl.demo = true;
        } else if (a == "--sequential") {
            // Only a simulated shifter's switch can be set from here.
            cl.simulate = true;
            cl.sequential = true;
        } else if (a == "--print-udev-rule") {
            cl.printUdevRule = true;
        } else if (a == "--verbose") {
            cl.verbose = true;
        } else if (a == "--scale" || a.rfind("--scale=", 0) == 0) {
            std::string value;
            if (a == "--scale") {
                if (i + 1 >= args.size()) {
                    cl.error = "--scale needs a factor, for example --scale 1.5";
                    continue;
                }
                value = args[++i];
            } else {
                value = a.substr(8);
            }
            char* end = nullptr;
            const double f = std::strtod(value.c_str(), &end);
            if (value.empty() || end != value.c_str() + value.size() || !(f >= kMinScale) ||
                !(f <= kMaxScale)) {
                cl.error = "--scale takes a factor from 0.5 to 4, not \"" + value + "\"";
                continue;
            }
            cl.scale = f;
            scaleText = value;
        } else if (IsToolkitOption(a, takesValue) || recording::IsRecordingOption(a, takesValue)) {
            if (takesValue) ++i;
        } else {
            cl.unknown.push_back(a);
        }
    }
    if (skipSeqBefore) cl.skipSeq = true;
    if (cl.headless) {
        std::vector<std::string> before;
        if (skipSeqBefore) before.push_back("-skipseq");
        if (cl.scale) before.push_back("--scale=" + scaleText);
        if (cl.verbose) before.push_back("--verbose");
        cl.headlessArgs.insert(cl.headlessArgs.begin(), before.begin(), before.end());
    }
    return cl;
}

}  // namespace korvex::app
