// The built program started as a user starts it: without a display it says
// so in one line instead of ending in Qt's abort, and what needs no display
// still works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/display_probe.h"
#include "support/temp_folder.h"

extern char** environ;

namespace korvex::app {
namespace {

namespace fs = std::filesystem;

// ---- the probe, on its own ------------------------------------------------

struct ProbeCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool missing;  // the program refuses to start the window
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class DisplayProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(DisplayProbe, RefusesOnlyAnXcbChoiceWithoutAnyDisplay) {
    const ProbeCase& c = GetParam();
    std::vector<std::string> args{"korvex-tool"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto line = MissingDisplay(args, [&c](const char* name) -> std::optional<std::string> {
        const auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    });
    EXPECT_EQ(line.has_value(), c.missing);
    if (line) {
        EXPECT_EQ(line->find('\n'), std::string::npos);
        EXPECT_NE(line->find("--headless"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayProbe,
    ::testing::Values(
        ProbeCase{"NothingSet", {}, {}, true},
        ProbeCase{"EmptyDisplay", {}, {{"DISPLAY", ""}}, true},
        ProbeCase{"Display", {}, {{"DISPLAY", ":0"}}, false},
        ProbeCase{"Wayland", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        ProbeCase{"XcbWithoutDisplay", {}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
        ProbeCase{"XcbWithOptions", {}, {{"QT_QPA_PLATFORM", "xcb:foo=1"}}, true},
        ProbeCase{"XcbWithDisplay", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false},
        ProbeCase{"EmptyPlatform", {}, {{"QT_QPA_PLATFORM", ""}}, true},
        ProbeCase{"Offscreen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        ProbeCase{"WaylandChosen", {}, {{"QT_QPA_PLATFORM", "wayland"}}, false},
        ProbeCase{"ListWithAnother", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, false},
        ProbeCase{"PlatformArgument", {"-platform", "offscreen"}, {}, false},
        ProbeCase{"PlatformArgumentTwoDashes", {"--platform", "vnc"}, {}, false},
        ProbeCase{"ArgumentOverEnvironment",
                  {"-platform", "xcb"},
                  {{"QT_QPA_PLATFORM", "offscreen"}},
                  true},
        ProbeCase{"PlatformWithoutName", {"-platform"}, {}, true}),
    [](const ::testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

// ---- the program itself -----------------------------------------------------

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program with this process's environment less every variable
// that tells Qt of a display or a platform, plus `set`; output into files of
// the test's folder. A program still running after a minute is killed.
Outcome Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& set,
              const korvex::testing::TempFolder& temp, const std::string& stdoutPath = "") {
    static const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                                    "XDG_SESSION_TYPE"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool display = std::find(std::begin(kDisplayVariables), std::end(kDisplayVariables),
                                       name) != std::end(kDisplayVariables);
        if (!display && !set.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);

    std::vector<std::string> argv{KORVEX_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp, envp;
    for (auto& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = stdoutPath.empty() ? (temp / "stdout").string() : stdoutPath;
    const std::string errPath = (temp / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argvp[0], &actions, nullptr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argvp[0] << ": " << std::strerror(spawned);
        return outcome;
    }
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "the program did not end within a minute";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    outcome.out = stdoutPath.empty() ? Slurp(outPath) : "";
    outcome.err = Slurp(errPath);
    return outcome;
}

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(ProgramWithoutDisplay, SaysSoInOneLineAndEndsWithStatusOne) {
    const korvex::testing::TempFolder temp;
    for (const auto& set : std::vector<std::map<std::string, std::string>>{
             {}, {{"QT_QPA_PLATFORM", "xcb"}}, {{"DISPLAY", ""}}}) {
        for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--simulate"}}) {
            const Outcome o = Start(args, set, temp);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_EQ(Lines(o.err), 1) << o.err;
            EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
            EXPECT_TRUE(o.out.empty()) << o.out;
        }
    }
}

TEST(ProgramWithoutDisplay, RunsWhatNeedsNone) {
    const korvex::testing::TempFolder temp;
    const fs::path scenario = temp / "scenario.json";
    std::ofstream(scenario) << R"({"steps": [{"wait": 200}, {"snapshot": "s"}]})";
    const fs::path shots = temp / "shots";
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> set;
        const char* out;  // a part of standard output
    };
    const Case cases[] = {
        {{"--help"}, {}, "--headless"},
        {{"--version"}, {}, "korvex-tool "},
        {{"--print-udev-rule"}, {}, "hidraw"},
        // The runner always takes the offscreen platform, whatever is set.
        {{"--headless", "--scenario", scenario.string()}, {}, "\"end\""},
        {{"--headless", "--scenario", scenario.string()}, {{"QT_QPA_PLATFORM", "xcb"}}, "\"end\""},
        {{"-skipseq", "--scale", "2", "--headless", "--scenario", scenario.string(), "--snapshots",
          shots.string()},
         {},
         "\"end\""},
    };
    for (const Case& c : cases) {
        const Outcome o = Start(c.args, c.set, temp);
        EXPECT_EQ(o.status, 0) << c.args.front() << ": " << o.err;
        EXPECT_NE(o.out.find(c.out), std::string::npos) << c.args.front() << ": " << o.out;
    }
    EXPECT_TRUE(fs::exists(shots / "s.png"));
}

// Command lines as a user types them, typos and misuses among them: one
// policy for every part of the program.
TEST(ProgramCommandLine, StatusAndBothOutputs) {
    const korvex::testing::TempFolder temp;
    const std::string bad = (temp / "bad.json").string();
    std::ofstream(bad) << "{\"format\": \"korvex-tool calibration\", \"x\": 1e400}";
    const std::string longName = (temp / (std::string(245, 'n') + ".json")).string();
    const std::string folder = temp.Path().string();
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output; "" : nothing
        std::string err;  // a part of standard error; "" : nothing
        std::string stdoutPath = "";
    };
    const Row rows[] = {
        {{"--dump", "--jsn"},
         2,
         "",
         "korvex-tool: unknown option \"--jsn\"; did you mean --json?\n"},
        {{"--", "--dump"}, 2, "", "unexpected argument \"--dump\" after \"--\""},
        {{"--restore", bad, "--froce"}, 2, "", "unknown option \"--froce\"; did you mean --force?"},
        {{"--list", "--simualte"},
         2,
         "",
         "unknown option \"--simualte\"; did you mean --simulate?"},
        {{"--dump", "--help"}, 0, "Usage: korvex-tool", ""},
        {{"--version", "--dump", "--simulate"}, 0, "korvex-tool 1.", ""},
        {{"--dump", "--jsn", "--version"}, 0, "korvex-tool 1.", ""},
        {{"--scale", "abc", "--list"}, 2, "", "--scale takes a factor from 0.5 to 4, not \"abc\""},
        {{"--scale", "2", "--list", "--simulate"}, 2, "", "--scale is for the window"},
        {{"--save"}, 2, "", "--save needs a FILE"},
        {{"--device", "--list"}, 2, "", "--device needs a PATH"},
        {{"--dump", "--save", "f.json", "--simulate"},
         2,
         "",
         "--dump and --save cannot go together"},
        {{"--json"}, 2, "", "--json goes with --dump"},
        {{"--json", "--list", "--simulate"}, 2, "", "--json goes with --dump"},
        {{"--force", "--dump"}, 2, "", "--force goes with --restore"},
        {{"--print-udev-rule", "--dump"}, 2, "", "--dump and --print-udev-rule cannot go together"},
        {{"--dump", "--headless", "--scenario", bad},
         2,
         "",
         "--dump and --headless cannot go together"},
        {{"--headless", "--scenari", bad},
         2,
         "",
         "unknown option \"--scenari\"; did you mean --scenario?"},
        {{"--headless", "--help", "--jsn"}, 0, "--scenario FILE", ""},
        {{"--simulate", "stray"}, 2, "", "unexpected argument \"stray\""},
        {{"-platform", "offscreen", "--help"}, 0, "--restore FILE", ""},
        {{"--list", "--simulate"}, 0, "sim:shifter0  main (0xC17B)", ""},
        {{"--demo", "--dump"}, 0, "path            sim:shifter0", ""},
        {{"--sequential", "--dump"}, 0, "mode switch     sequential", ""},
        {{"--sequential", "--dump", "--json"}, 0, "\"mode_switch\": \"sequential\"", ""},
        {{"--save", "-", "--simulate"}, 0, "\"format\": \"korvex-tool calibration\"", ""},
        {{"--save", longName, "--simulate"}, 0, "Saved the calibration", ""},
        {{"--save", folder, "--simulate"}, 2, "", "is a folder, not a file; nothing was written"},
        {{"--restore", folder, "--simulate"}, 2, "", "is a folder, not a calibration file"},
        {{"--restore", "-", "--simulate"}, 2, "", "standard input, the file is empty"},
        {{"--restore", bad, "--simulate"},
         2,
         "",
         "line 1, column 44: the number 1e400 is out of range"},
        {{"--dump", "--json", "--simulate"},
         1,
         "",
         "cannot write to standard output: No space left on device",
         "/dev/full"},
        {{"--list", "--simulate"}, 1, "", "cannot write to standard output", "/dev/full"},
        {{"--help"}, 1, "", "cannot write to standard output", "/dev/full"},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const auto& a : row.args) line += a.substr(0, 40) + " ";
        SCOPED_TRACE(line);
        const Outcome o = Start(row.args, {{"QT_QPA_PLATFORM", "offscreen"}}, temp, row.stdoutPath);
        EXPECT_EQ(o.status, row.status) << o.err;
        if (row.out.empty()) {
            EXPECT_EQ(o.out, "");
        } else {
            EXPECT_NE(o.out.find(row.out), std::string::npos) << o.out;
        }
        if (row.err.empty()) {
            EXPECT_EQ(o.err, "");
        } else {
            EXPECT_NE(o.err.find(row.err), std::string::npos) << o.err;
        }
        EXPECT_EQ(o.err.find("json.exception"), std::string::npos) << o.err;
    }
    EXPECT_TRUE(fs::exists(longName));
}

// --help, the README and the man page name every option the program takes,
// and the exit statuses.
TEST(ProgramCommandLine, HelpReadmeAndManPageNameEveryOption) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const korvex::testing::TempFolder temp;
    const Outcome help = Start({"--help"}, {}, temp);
    ASSERT_EQ(help.status, 0);
    std::string man = Slurp(fs::path(source) / "res" / "korvex-tool.1");
    for (std::size_t at; (at = man.find("\\-")) != std::string::npos;) man.replace(at, 2, "-");
    const std::map<std::string, std::string> texts{
        {"--help", help.out}, {"README.md", Slurp(fs::path(source) / "README.md")}, {"man", man}};
    for (const auto& option : kProgramOptions) {
        if (option.canonical == "qt") continue;
        for (const auto& [where, text] : texts) {
            EXPECT_NE(text.find(std::string(option.name)), std::string::npos)
                << where << " does not name " << option.name;
        }
    }
    for (const auto& [where, text] : texts) {
        for (const char* words : {"standard output", "standard input", "-platform"}) {
            EXPECT_NE(text.find(words), std::string::npos) << where << ": " << words;
        }
    }
}

}  // namespace
}  // namespace korvex::app
