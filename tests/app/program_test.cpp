// The built program started as a user starts it: without a display it says
// so in one line instead of ending in Qt's abort, and what needs no display
// still works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/display_probe.h"
#include "app/program_runner.h"
#include "support/temp_folder.h"

namespace korvex::app {
namespace {

namespace fs = std::filesystem;

// ---- the probe, on its own ------------------------------------------------

struct ProbeCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool plugin;           // Qt's Wayland plugin is installed
    bool answers;          // a compositor answers on the socket
    const char* platform;  // handed to Qt; nullptr: Qt's own choice
    const char* error;     // a part of the one line; nullptr: the window opens
    bool note;             // a note says the window opens elsewhere than asked
    bool xServer = true;   // an X server answers for DISPLAY
};

// GoogleTest finds this through the argument's namespace and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// The instantiation's prefix turns this suite into Cases/DisplayProbe, so the plain TESTs named
// DisplayProbe further down form a suite of their own and do not share this fixture.
class DisplayProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(DisplayProbe, ChoosesAUsableDisplayOrSaysWhatIsMissing) {
    const ProbeCase& c = GetParam();
    std::vector<std::string> args{"korvex-tool"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> asked;  // the sockets the probe tried
    DisplayChecks checks;
    checks.env = [&c](const char* name) -> std::optional<std::string> {
        const auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    };
    checks.waylandPlugin = [&c] { return c.plugin; };
    checks.compositorAnswers = [&c, &asked](const std::string& socket) {
        asked.push_back(socket);
        return c.answers;
    };
    checks.xServerAnswers = [&c](const std::string&) { return c.xServer; };
    const DisplayChoice choice = ChooseDisplay(args, checks);
    EXPECT_EQ(choice.platform.value_or("(none)"), c.platform ? c.platform : "(none)");
    EXPECT_EQ(choice.note.has_value(), c.note) << choice.note.value_or("");
    ASSERT_EQ(choice.error.has_value(), c.error != nullptr) << choice.error.value_or("");
    if (choice.error) {
        EXPECT_EQ(choice.error->find('\n'), std::string::npos);
        EXPECT_NE(choice.error->find("--headless"), std::string::npos);
        EXPECT_NE(choice.error->find(c.error), std::string::npos) << *choice.error;
    }
    if (c.env.count("WAYLAND_DISPLAY") && c.plugin && !asked.empty()) {
        // libwayland's socket: absolute, or in XDG_RUNTIME_DIR.
        const std::string& name = c.env.at("WAYLAND_DISPLAY");
        EXPECT_EQ(asked.front(), name.front() == '/' ? name : "/run/user/7/" + name);
    }
}

// The common Wayland session of the cases. Its runtime folder need not exist, as the socket check
// is answered by the case.
const std::map<std::string, std::string> kWayland{{"WAYLAND_DISPLAY", "wayland-0"},
                                                  {"XDG_RUNTIME_DIR", "/run/user/7"}};
// Takes env by value, so kWayland itself stays unchanged from case to case; where both maps hold a
// variable, the value from more wins.
std::map<std::string, std::string> With(std::map<std::string, std::string> env,
                                        const std::map<std::string, std::string>& more) {
    for (const auto& [k, v] : more) env[k] = v;
    return env;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayProbe,
    ::testing::Values(
        ProbeCase{"NothingSet", {}, {}, true, true, nullptr, "are not set", false},
        ProbeCase{"EmptyDisplay", {}, {{"DISPLAY", ""}}, true, true, nullptr, "no display", false},
        ProbeCase{"Display", {}, {{"DISPLAY", ":0"}}, false, false, "xcb", nullptr, false},
        ProbeCase{"Wayland", {}, kWayland, true, true, "wayland", nullptr, false},
        ProbeCase{"WaylandOverX11",
                  {},
                  With(kWayland, {{"DISPLAY", ":0"}}),
                  true,
                  true,
                  "wayland",
                  nullptr,
                  false},
        ProbeCase{"WaylandWithoutPlugin", {}, kWayland, false, true, nullptr, "qt6-wayland", false},
        ProbeCase{"WaylandWithoutCompositor",
                  {},
                  kWayland,
                  true,
                  false,
                  nullptr,
                  "no Wayland compositor answers on /run/user/7/wayland-0",
                  false},
        ProbeCase{"WaylandWithoutRuntimeDir",
                  {},
                  {{"WAYLAND_DISPLAY", "wayland-0"}},
                  true,
                  true,
                  nullptr,
                  "XDG_RUNTIME_DIR",
                  false},
        ProbeCase{"WaylandAbsoluteSocket",
                  {},
                  {{"WAYLAND_DISPLAY", "/tmp/w/wl-1"}},
                  true,
                  true,
                  "wayland",
                  nullptr,
                  false},
        ProbeCase{"WaylandWithoutPluginFallsBackToX11",
                  {},
                  With(kWayland, {{"DISPLAY", ":0"}}),
                  false,
                  true,
                  "xcb",
                  nullptr,
                  true},
        ProbeCase{"WaylandWithoutCompositorFallsBackToX11",
                  {},
                  With(kWayland, {{"DISPLAY", ":0"}}),
                  true,
                  false,
                  "xcb",
                  nullptr,
                  true},
        ProbeCase{"XcbWithoutDisplay",
                  {},
                  {{"QT_QPA_PLATFORM", "xcb"}},
                  true,
                  true,
                  nullptr,
                  "no display",
                  false},
        ProbeCase{"XcbWithOptions",
                  {},
                  {{"QT_QPA_PLATFORM", "xcb:foo=1"}, {"DISPLAY", ":1"}},
                  true,
                  true,
                  "xcb:foo=1",
                  nullptr,
                  false},
        ProbeCase{"XcbWithDisplay",
                  {},
                  {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}},
                  true,
                  true,
                  "xcb",
                  nullptr,
                  false},
        ProbeCase{"XcbAskedWaylandThere",
                  {},
                  With(kWayland, {{"QT_QPA_PLATFORM", "xcb"}}),
                  true,
                  true,
                  "wayland",
                  nullptr,
                  true},
        ProbeCase{"WaylandAskedNoPluginX11There",
                  {},
                  With(kWayland, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}),
                  false,
                  true,
                  "xcb",
                  nullptr,
                  true},
        ProbeCase{"WaylandAskedNothingAnswers",
                  {},
                  With(kWayland, {{"QT_QPA_PLATFORM", "wayland"}}),
                  true,
                  false,
                  nullptr,
                  "no Wayland compositor answers",
                  false},
        ProbeCase{"ListInItsOrder",
                  {},
                  With(kWayland, {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"DISPLAY", ":0"}}),
                  true,
                  true,
                  "xcb",
                  nullptr,
                  false},
        ProbeCase{"EmptyPlatform",
                  {},
                  {{"QT_QPA_PLATFORM", ""}},
                  true,
                  true,
                  nullptr,
                  "no display",
                  false},
        ProbeCase{"Offscreen",
                  {},
                  {{"QT_QPA_PLATFORM", "offscreen"}},
                  false,
                  false,
                  nullptr,
                  nullptr,
                  false},
        ProbeCase{"ListWithAnother",
                  {},
                  {{"QT_QPA_PLATFORM", "xcb;offscreen"}},
                  false,
                  false,
                  nullptr,
                  nullptr,
                  false},
        ProbeCase{"PlatformArgument",
                  {"-platform", "offscreen"},
                  {},
                  false,
                  false,
                  nullptr,
                  nullptr,
                  false},
        ProbeCase{"PlatformArgumentTwoDashes",
                  {"--platform", "vnc"},
                  {},
                  false,
                  false,
                  nullptr,
                  nullptr,
                  false},
        ProbeCase{"ArgumentOverEnvironment",
                  {"-platform", "xcb"},
                  {{"QT_QPA_PLATFORM", "offscreen"}},
                  true,
                  true,
                  nullptr,
                  "no display",
                  false},
        ProbeCase{
            "PlatformWithoutName", {"-platform"}, {}, true, true, nullptr, "no display", false},
        // DISPLAY names a display no server is behind.
        ProbeCase{"DisplayWithoutServer",
                  {},
                  {{"DISPLAY", ":199"}},
                  true,
                  true,
                  nullptr,
                  "no X server answers on DISPLAY=:199, and WAYLAND_DISPLAY is not set",
                  false,
                  false},
        ProbeCase{"NeitherAnswers",
                  {},
                  With(kWayland, {{"DISPLAY", ":199"}}),
                  true,
                  false,
                  nullptr,
                  "no Wayland compositor answers on /run/user/7/wayland-0, and no X server "
                  "answers on DISPLAY=:199",
                  false,
                  false},
        ProbeCase{"X11AskedWithoutServer",
                  {"-platform", "xcb"},
                  With(kWayland, {{"DISPLAY", ":199"}}),
                  true,
                  true,
                  "wayland",
                  nullptr,
                  true,
                  false}),
    [](const ::testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

// Takes one socket path through its whole life, in order: no file, bound, listening, closed. Only
// the third state may count as an answer, so the existence of the file alone proves nothing.
TEST(DisplayProbe, ACompositorAnswersOnlyWhileItListens) {
    const korvex::testing::TempFolder temp;
    const std::string path = (temp / "wl-0").string();
    EXPECT_FALSE(SocketAnswers(path));  // no file
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // bind creates the socket file, which is what separates this state from the first one.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(SocketAnswers(path));  // bound, not listening: a compositor that died
    // From here the kernel completes a client's connect by queueing it, so the check can succeed
    // although this single thread never calls accept; 4 is the length of that queue.
    ASSERT_EQ(::listen(fd, 4), 0);
    EXPECT_TRUE(SocketAnswers(path));
    ::close(fd);
    EXPECT_FALSE(SocketAnswers(path));  // the file is left behind
}

TEST(DisplayProbe, AnXServerAnswersOnlyOnItsSocket) {
    // A display number no server of this machine uses.
    int n = 199;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const std::string number = std::to_string(n);
    for (const std::string& display : {":" + number, ":" + number + ".0", "unix:" + number}) {
        EXPECT_FALSE(XServerAnswers(display)) << display;
    }
    for (const char* malformed : {"", "0", ":", ":x", ":1x"}) {
        EXPECT_FALSE(XServerAnswers(malformed)) << malformed;
    }
    // Another host's display is for Qt to try.
    EXPECT_TRUE(XServerAnswers("otherhost:" + number));
}

// Works on made-up folders, so the outcome does not depend on the Qt installed on the machine.
TEST(DisplayProbe, FindsAWaylandPluginInAnyPlatformFolder) {
    const korvex::testing::TempFolder temp;
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "b");
    // Another platform's plugin, which must not be taken for Wayland's.
    std::ofstream(temp / "a" / "libqxcb.so") << "";
    // The folder that does not exist comes first and the one that gets the plugin last: the search
    // has to get past a missing folder and go through the whole list.
    const std::vector<fs::path> dirs{temp / "missing", temp / "a", temp / "b"};
    EXPECT_FALSE(WaylandPluginIn(dirs));
    // The file is empty, so it is found by its name and never loaded as a library.
    std::ofstream(temp / "b" / "libqwayland-generic.so") << "";
    EXPECT_TRUE(WaylandPluginIn(dirs));
}

// ---- the program itself -----------------------------------------------------

using korvex::testing::Outcome;

// Shortens the call for the tests below. Each run writes program.out and program.err in the test's
// folder and truncates them first, so many runs can share one folder without seeing each other's
// output. A run still going after a minute is killed and counted as a failure.
Outcome Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& set,
              const korvex::testing::TempFolder& temp) {
    return korvex::testing::Start(args, set, temp.Path());
}

// Counts newlines, not pieces of text: a message without its final newline gives 0, so expecting 1
// also demands that the line is ended.
long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(ProgramWithoutDisplay, SaysSoInOneLineAndEndsWithStatusOne) {
    const korvex::testing::TempFolder temp;
    // A Wayland session whose compositor is gone (its socket name set, no
    // one answering): one line naming the compositor, or the plugin when
    // Qt's Wayland plugin is not installed, never Qt's abort.
    const std::string runtime = temp.Path().string();
    // DISPLAY naming a display no server is behind.
    int unusedDisplay = 199;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unusedDisplay))) ++unusedDisplay;
    for (const auto& set : std::vector<std::map<std::string, std::string>>{
             {},
             {{"QT_QPA_PLATFORM", "xcb"}},
             {{"DISPLAY", ""}},
             {{"DISPLAY", ":" + std::to_string(unusedDisplay)}},
             {{"WAYLAND_DISPLAY", "wl-gone"}, {"XDG_RUNTIME_DIR", runtime}},
             {{"WAYLAND_DISPLAY", "wl-gone"},
              {"XDG_RUNTIME_DIR", runtime},
              {"QT_QPA_PLATFORM", "wayland"}}}) {
        for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--simulate"}}) {
            const Outcome o = Start(args, set, temp);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_EQ(Lines(o.err), 1) << o.err;
            EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
            if (set.count("WAYLAND_DISPLAY")) {
                EXPECT_TRUE(o.err.find("compositor answers") != std::string::npos ||
                            o.err.find("qt6-wayland") != std::string::npos)
                    << o.err;
            }
            EXPECT_TRUE(o.out.empty()) << o.out;
        }
    }
}

// A display the probe leaves for Qt (another host's) that refuses: one
// line and status 1, not Qt's plugin text and its abort.
TEST(ProgramWithoutDisplay, AnXServerThatRefusesQtIsOneLineToo) {
    const korvex::testing::TempFolder temp;
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--simulate"}}) {
        const Outcome o = Start(args, {{"DISPLAY", "127.0.0.1:5999"}}, temp);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_NE(o.err.find("the window cannot open"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
    }
}

// Except where a case sets one, these runs have no display variable at all, so an action that
// began to ask for a display would end with status 1 here.
TEST(ProgramWithoutDisplay, RunsWhatNeedsNone) {
    const korvex::testing::TempFolder temp;
    const fs::path scenario = temp / "scenario.json";
    // The snapshot's name "s" is what the file s.png at the end of the test is named after.
    std::ofstream(scenario) << R"({"steps": [{"wait": 200}, {"snapshot": "s"}]})";
    const fs::path shots = temp / "shots";
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> set;
        const char* out;  // a part of standard output
    };
    // The last case mixes window options (-skipseq, --scale 2) with --headless and is the one that
    // asks for snapshots.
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
    // The test never creates the shots folder, so this also shows that the program makes it.
    EXPECT_TRUE(fs::exists(shots / "s.png"));
}

// A window that would not fit the screen is made to fit, with one warning
// naming how its size was asked for; the window then runs, and a signal
// closes it cleanly. The offscreen platform's screen is 800 x 800, less
// than the dialog's 807 pixels at 96 DPI with its frame.
TEST(ProgramOnASmallScreen, FitsTheWindowWithAWarningWhicheverWayItsSizeWasAsked) {
    // Every case starts the program in the background, waits until its window is up, ends it with
    // SIGTERM and only then reads what it wrote.
    const korvex::testing::TempFolder temp;
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> set;
        const char* asked;  // named in the warning; nullptr: it fits, no warning
    };
    // At scale 0.8 the 807 pixels shrink to about 646 and fit into 800; at 2 they grow to about
    // 1614. QT_SCALE_FACTOR=2 on top of --scale 0.8 makes the window too large again, and the
    // warning is then expected to name --scale rather than the variable.
    const Case cases[] = {
        {{"--scale", "0.8"}, {}, nullptr},
        {{"--scale", "2"}, {}, "--scale 2"},
        {{}, {}, "the screen's 96 DPI"},
        {{"--scale", "0.8"}, {{"QT_SCALE_FACTOR", "2"}}, "--scale 0.8"},
        {{}, {{"QT_SCALE_FACTOR", "2"}}, "QT_SCALE_FACTOR=2"},
        // The lever pad beside the dialog makes the simulator's window wider.
        {{"--simulate", "--scale", "0.8"}, {}, "--scale 0.8"},
    };
    for (const Case& c : cases) {
        // --verbose is needed for the test itself: the message waited for below is written only
        // with it.
        std::vector<std::string> argv{KORVEX_TOOL_PATH, "--verbose"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto set = c.set;
        // Set on a copy after the case's own variables, so all cases run on the same 800 x 800
        // screen.
        set["QT_QPA_PLATFORM"] = "offscreen";
        // Opening the output files truncates them, so the message waited for cannot be one left by
        // the case before. If an ASSERT leaves the loop early, the destructor kills the program.
        korvex::testing::Process program(argv, set, temp.Path(), "program");
        ASSERT_TRUE(program.Started());
        // --verbose says where device changes come from once the window is up
        // (its signal handling is in place by then). A loaded machine can
        // take long to get there: a signal sent earlier would end the
        // program before it could close cleanly.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Stops for any of three reasons: the program ended, the message came, or two minutes
        // passed. The ASSERT after the loop tells the message from the other two.
        while (program.Running() && program.Err().find("device changes") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(program.Err().find("device changes"), std::string::npos)
            << "the window never came up: " << program.Err();
        program.Signal(SIGTERM);
        // 0 means that the program handled the signal and closed by itself; killed by SIGTERM it
        // would give 128 + 15 = 143, and one still running gives nullopt, which is not equal to 0
        // either.
        EXPECT_EQ(program.Wait(std::chrono::seconds(20)), 0) << program.Err();
        // Read after the program's end, so nothing more can be added to the file.
        const std::string err = program.Err();
        const auto warning = err.find("larger than the screen");
        if (!c.asked) {
            EXPECT_EQ(warning, std::string::npos) << err;
            continue;
        }
        ASSERT_NE(warning, std::string::npos) << c.asked << ": " << err;
        // Holds the output from its beginning through the end of the warning's line; if no newline
        // follows, substr keeps everything.
        const std::string line = err.substr(0, err.find('\n', warning));
        EXPECT_NE(line.find(c.asked), std::string::npos) << line;
    }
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
        std::string out;        // a part of standard output; "" : nothing
        std::string err;        // a part of standard error; "" : nothing
        bool fullDisk = false;  // standard output on /dev/full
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
        {{"--report-rate", "0", "--dump"},
         2,
         "",
         "--report-rate takes a whole number of reports a second from 1 to 1000, not \"0\""},
        {{"--report-rate=1001", "--dump"}, 2, "", "from 1 to 1000, not \"1001\""},
        {{"--report-rate", "12.5", "--dump"}, 2, "", "from 1 to 1000, not \"12.5\""},
        {{"--report-rate", "-5", "--dump"}, 2, "", "from 1 to 1000, not \"-5\""},
        {{"--dump", "--report-rate"}, 2, "", "--report-rate needs a HZ"},
        {{"--report-rate", "500", "--report-rate", "500", "--dump"}, 2, "", "given twice"},
        {{"--report-rate", "1000", "--headless", "--scenario", bad},
         2,
         "",
         "--report-rate does not go with --headless"},
        {{"--reportrate", "1000"}, 2, "", "did you mean --report-rate?"},
        // A rate implies the simulated shifter, as --sequential does.
        {{"--report-rate", "1000", "--dump"}, 0, "path            sim:shifter0", ""},
        {{"--save"}, 2, "", "--save needs a FILE"},
        {{"--device", "--list"}, 2, "", "--device needs a PATH"},
        {{"--dump", "--save", "f.json", "--simulate"},
         2,
         "",
         "--dump and --save cannot go together"},
        {{"--json"}, 2, "", "--json goes with --dump"},
        {{"--json", "--list", "--simulate"}, 2, "", "--json goes with --dump"},
        {{"--force", "--dump"}, 2, "", "--force goes with --restore"},
        {{"--game-fault", "wrong", "--headless", "--scenario", bad},
         2,
         "",
         "--game-fault and --headless cannot go together"},
        // The simulated lever walks the gates; the faulty joystick is named.
        {{"--game-fault", "missing", "--games-see", "--seconds", "2"},
         0,
         "Warning: Gear 5 gives games no button",
         ""},
        {{"--simulate", "--games-see", "--seconds", "1", "--json"},
         0,
         "\"device\": \"sim:shifter0\"",
         ""},
        {{"--help"}, 0, "--games-see         list the game nodes", ""},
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
        {{"--bug-report", "-", "--simulate"},
         0,
         "== --dump --json (exit status 0)",
         "holds the shifter's serial number"},
        {{"--bug-report", "-", "--simulate"}, 1, "", "cannot write to standard output", true},
        {{"--strict", "--save", "-", "--simulate"}, 2, "", "--strict goes with --restore"},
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
         true},
        {{"--list", "--simulate"}, 1, "", "cannot write to standard output", true},
        {{"--help"}, 1, "", "cannot write to standard output", true},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const auto& a : row.args) line += a.substr(0, 40) + " ";
        SCOPED_TRACE(line);
        Outcome o;
        if (row.fullDisk) {
            // Standard output opened through a link to the full device.
            const fs::path fullFolder = temp / "full";
            fs::create_directories(fullFolder);
            fs::remove(fullFolder / "program.out");
            fs::create_symlink("/dev/full", fullFolder / "program.out");
            std::vector<std::string> argv{KORVEX_TOOL_PATH};
            argv.insert(argv.end(), row.args.begin(), row.args.end());
            korvex::testing::Process p(argv, {{"QT_QPA_PLATFORM", "offscreen"}}, fullFolder,
                                       "program");
            o.status = p.Wait(std::chrono::minutes(1)).value_or(-1);
            o.err = p.Err();
        } else {
            o = Start(row.args, {{"QT_QPA_PLATFORM", "offscreen"}}, temp);
        }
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
    EXPECT_FALSE(fs::exists(temp / "-"));  // "-" made no file of that name
}

// --help, the command-line document and the man page name every option the
// program takes, and the exit statuses; the README, read in minutes, opens
// with the two commands and points there for the rest.
// What --help prints and the man page's text (roff's "\\-" as "-").
struct HelpAndManPage {
    std::string help, man;
};

HelpAndManPage ReadHelpAndManPage(const fs::path& source) {
    const korvex::testing::TempFolder temp;
    const Outcome help = Start({"--help"}, {}, temp);
    EXPECT_EQ(help.status, 0);
    // Copied over, not replaced in place: GCC 12 sees an overlap in the
    // inlined replace that cannot happen (-Wrestrict, optimised builds).
    const std::string roff = korvex::testing::Slurp(source / "res" / "korvex-tool.1");
    std::string man;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\-") == 0) ++i;
        man += roff[i];
    }
    return {help.out, man};
}

TEST(ProgramCommandLine, HelpDocumentsAndManPageNameEveryOption) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto [help, man] = ReadHelpAndManPage(source);
    const std::map<std::string, std::string> texts{
        {"--help", help},
        {"docs/command-line.md",
         korvex::testing::Slurp(fs::path(source) / "docs" / "command-line.md")},
        {"man", man}};
    const std::string readme = korvex::testing::Slurp(fs::path(source) / "README.md");
    EXPECT_LE(readme.size(), 12u * 1024u);
    const auto run = readme.find("\nscripts/run.sh --simulate ");
    const auto test = readme.find("\nscripts/test.sh ");
    EXPECT_TRUE(run != std::string::npos && test != std::string::npos && run < test &&
                readme.find("\n## ") > test)
        << "the README opens with scripts/run.sh --simulate and scripts/test.sh";
    EXPECT_NE(readme.find("(docs/command-line.md)"), std::string::npos);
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

// The options named in a text: a word of one or two dashes and a letter,
// after a space, a comma, a bracket or a bar.
std::set<std::string> OptionsIn(const std::string& text) {
    static const std::regex option(R"((^|[\s,\[|(])(-{1,2}[a-zA-Z][-a-z]*))");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        found.insert((*it)[2]);
    }
    return found;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += n + " ";
    return text;
}

// The man page against --help: its synopsis names every option of the
// program, and its list of options (the .TP entries' heads) holds exactly
// the options --help names, no more and no fewer.
TEST(ProgramCommandLine, ManPageSynopsisAndOptionsMatchHelp) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto [help, man] = ReadHelpAndManPage(source);
    const auto section = [&man](const std::string& name) {
        const auto from = man.find(".SH " + name + "\n");
        EXPECT_NE(from, std::string::npos) << name;
        if (from == std::string::npos) return std::string();
        return man.substr(from, man.find("\n.SH ", from + 1) - from);
    };
    const std::string synopsis = section("SYNOPSIS");
    for (const auto& option : kProgramOptions) {
        if (option.canonical == "qt") continue;
        EXPECT_TRUE(OptionsIn(synopsis).count(std::string(option.name)))
            << "the synopsis lacks " << option.name;
    }
    // Each entry's head is the line after its .TP.
    std::string heads;
    std::istringstream lines(section("OPTIONS"));
    for (std::string line, previous; std::getline(lines, line); previous = line) {
        if (previous == ".TP") heads += line + "\n";
    }
    // Quoted words of a head are its operands ("\fINAME\fR, "), not options.
    const std::set<std::string> listed =
        OptionsIn(std::regex_replace(heads, std::regex("\""), " "));
    // A command quoted in the help ('udevadm control --reload') is not ours.
    const std::set<std::string> helped =
        OptionsIn(std::regex_replace(help, std::regex("'udevadm [^']*'"), " "));
    EXPECT_EQ(Joined(listed), Joined(helped));
}

}  // namespace
}  // namespace korvex::app
