// The built program against an emulated shifter, ended from outside: a
// signal in the middle of --restore or --save, the window's display taken
// away, two restores at once. What counts is what the emulated node received
// and holds afterwards: its mode switched off, its stored gain live again,
// its stored values whole or the user told which, no half file, and never
// two programs on one shifter.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program_runner.h"
#include "link/shifter_contract.h"
#include "platform/steady_clock.h"
#include "support/temp_folder.h"
#include "umockdev/umockdev_fixture.h"

// Run in the plain build only. The thread-sanitizer stage checks this
// program's threads; a child process of its own build reports into its own
// standard error and exit status, which these tests read as the program's
// answer. Under the address sanitizer the child inherits umockdev's preload
// library ahead of the sanitizer's runtime and aborts before it starts.
#if defined(KORVEX_TOOL_PATH) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
namespace korvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool IsClass(const Bytes& b, std::uint8_t cls) { return b.size() > 1 && b[1] == cls; }
bool Writes(const Bytes& b, std::uint8_t reg) {
    return IsClass(b, contract::cls::kRegisterWrite) && b.size() > 2 && b[2] == reg;
}
bool Reads(const Bytes& b, std::uint8_t reg) {
    return IsClass(b, contract::cls::kRegisterRead) && b.size() > 2 && b[2] == reg;
}

std::string ReadText(const fs::path& p) { return Slurp(p); }

// The emulated shifter answers in real time; the program is a process of
// its own that finds it through the testbed (it inherits the preload and
// the testbed's folder from this process).
class ProgramOnEmulatedShifter : public ::testing::Test {
protected:
    ProgramOnEmulatedShifter() {
        sim::ShifterConfig config;
        config.noise = 0;
        firmware = std::make_shared<sim::SimulatedShifter>(config, clock);
        node = std::make_unique<EmulatedShifter>(testbed, NodeSpec{}, firmware);
    }
    ~ProgramOnEmulatedShifter() override {
        firmware->SetOnReceived(nullptr);
        node.reset();
    }

    // Backups go to the test's folder, never the user's.
    std::map<std::string, std::string> Env() const {
        return {{"XDG_DATA_HOME", (temp / "data").string()}, {"HOME", temp.Path().string()}};
    }

    Outcome Run(const std::vector<std::string>& args, const std::string& name = "program") {
        std::vector<std::string> argv{KORVEX_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        Process p(argv, Env(), temp.Path(), name);
        Outcome o;
        o.status = p.Wait(30s).value_or(-1);
        o.out = p.Out();
        o.err = p.Err();
        return o;
    }

    // A calibration file of the shifter's values with two of them moved, so
    // that a restore writes both groups.
    fs::path OtherCalibration(const std::string& name, int boundary13, int down) {
        const fs::path file = temp / name;
        const Outcome saved = Run({"--save", file.string()}, "save-" + name);
        EXPECT_EQ(saved.status, 0) << saved.err;
        std::string text = ReadText(file);
        auto replace = [&text](const std::string& from, const std::string& to) {
            const auto at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        };
        replace("\"boundary_1_3\": 150", "\"boundary_1_3\": " + std::to_string(boundary13));
        replace("\"down\": 168", "\"down\": " + std::to_string(down));
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }

    // Handed back as Close hands it back: the mode off, last, and the live
    // gain the stored gain of the mode the shifter is in.
    void ExpectHandedBack() {
        EXPECT_FALSE(firmware->ModeSwitchOn());
        const auto stored = firmware->Stored();
        EXPECT_EQ(firmware->CurrentGain(),
                  firmware->SequentialMode() ? stored.sequentialGain : stored.h8Gain);
        const auto received = firmware->Received();
        ASSERT_FALSE(received.empty());
        EXPECT_TRUE(IsClass(received.back().bytes, contract::cls::kModeSwitch));
    }

    Testbed testbed;
    TempFolder temp;
    SteadyClock clock;
    std::shared_ptr<sim::SimulatedShifter> firmware;
    std::unique_ptr<EmulatedShifter> node;
};

// ---- a signal in the middle of an action ---------------------------------------

struct Stop {
    std::string name;
    bool restore;  // else --save
    // The report whose arrival at the shifter sends the signal.
    std::function<bool(const Bytes&)> at;
    int signal;
};
void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class SignalledAction : public ProgramOnEmulatedShifter,
                        public ::testing::WithParamInterface<Stop> {};

TEST_P(SignalledAction, ClosesTheLinkAndLeavesNothingHalfDone) {
    const Stop& s = GetParam();
    const fs::path file = OtherCalibration("other.json", 160, 170);
    const auto before = firmware->Stored();
    const fs::path target = temp / "saved.json";

    std::vector<std::string> args = s.restore ? std::vector<std::string>{"--restore", file.string()}
                                              : std::vector<std::string>{"--save", target.string()};
    args.insert(args.begin(), KORVEX_TOOL_PATH);
    std::atomic<pid_t> pid{0};
    std::atomic<bool> sent{false};
    firmware->SetOnReceived([&](const sim::ReceivedReport& r) {
        if (!sent && pid.load() > 0 && s.at(r.bytes)) {
            sent = true;
            ::kill(pid.load(), s.signal);
        }
    });
    Process p(args, Env(), temp.Path(), "signalled");
    ASSERT_TRUE(p.Started());
    pid = p.Pid();
    const auto status = p.Wait(30s);
    firmware->SetOnReceived(nullptr);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(sent.load()) << "the program never sent the report the signal waits for\n"
                             << p.Err();
    // It ends by the signal it got, after closing the link.
    EXPECT_EQ(*status, 128 + s.signal) << p.Err();
    ExpectHandedBack();

    const auto after = firmware->Stored();
    const std::string err = p.Err();
    if (s.restore) {
        // What the shifter holds now is what the program says it holds: the
        // signal may land before a group, or after one or both went out.
        const bool h8 = after.h8[2] == 160, seq = after.sequential[0] == 170;
        const char* said = !h8 && !seq  ? "interrupted before anything was written: the shifter "
                                          "is unchanged"
                           : h8 && !seq ? "interrupted: the shifter now holds the file's H8 values"
                           : h8 && seq  ? "interrupted after every value was written"
                                        : "(the sequential group written without the H8 group)";
        EXPECT_NE(err.find(said), std::string::npos) << err;
    } else {
        EXPECT_EQ(after.h8, before.h8);
        // No file, and no temporary file beside it.
        EXPECT_FALSE(fs::exists(target));
        for (const auto& e : fs::directory_iterator(temp.Path())) {
            EXPECT_EQ(e.path().filename().string().find("saved.json"), std::string::npos)
                << e.path();
        }
    }
}

std::vector<Stop> Stops() {
    struct Point {
        const char* name;
        bool restore;
        std::function<bool(const Bytes&)> at;
    };
    const Point points[] = {
        // Restore, while it reads what the shifter holds (before its backup).
        {"RestoreWhileReading", true,
         [](const Bytes& b) { return Reads(b, contract::reg::kH8Calibration); }},
        // Restore, in its first write group.
        {"RestoreInTheH8Group", true,
         [](const Bytes& b) { return Writes(b, contract::reg::kH8Calibration); }},
        {"SaveWhileReading", false,
         [](const Bytes& b) { return Reads(b, contract::reg::kSeqCalibration); }},
    };
    const std::pair<int, const char*> signals[] = {
        {SIGINT, "SigInt"}, {SIGTERM, "SigTerm"}, {SIGHUP, "SigHup"}};
    std::vector<Stop> stops;
    for (const auto& [sig, signalName] : signals) {
        for (const Point& at : points) {
            stops.push_back({std::string(at.name) + signalName, at.restore, at.at, sig});
        }
    }
    return stops;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledAction, ::testing::ValuesIn(Stops()),
                         [](const auto& p) { return p.param.name; });

// ---- an unplug in the middle of a restore ------------------------------------

// The shifter pulled at every millisecond of a --restore, from its first
// report on: whatever the moment, the program's last words say what the
// shifter now holds, and the backup whenever it may have changed.
TEST_F(ProgramOnEmulatedShifter, AnUnplugAtAnyMomentOfARestoreSaysWhatTheShifterHolds) {
    using Steady = std::chrono::steady_clock;
    const auto initial = firmware->Stored();
    // Each round restores a file that differs from what the shifter holds in
    // both groups, whatever the rounds before left.
    struct File {
        fs::path path;
        sim::StoredValues values;
    };
    std::vector<File> files;
    for (const int boundary13 : {160, 156}) {
        for (const int down : {170, 166}) {
            File f{OtherCalibration(
                       "cal-" + std::to_string(boundary13) + "-" + std::to_string(down) + ".json",
                       boundary13, down),
                   initial};
            f.values.h8[2] = static_cast<std::uint8_t>(boundary13);
            f.values.sequential[0] = static_cast<std::uint8_t>(down);
            files.push_back(f);
        }
    }
    const auto choose = [&files](const sim::StoredValues& now) -> const File& {
        for (const File& f : files) {
            if (f.values.h8[2] != now.h8[2] && f.values.sequential[0] != now.sequential[0])
                return f;
        }
        return files.front();
    };
    std::atomic<std::int64_t> firstReport{0}, lastReport{0};
    firmware->SetOnReceived([&](const sim::ReceivedReport&) {
        const std::int64_t now = Steady::now().time_since_epoch().count();
        std::int64_t none = 0;
        firstReport.compare_exchange_strong(none, now);
        lastReport = now;
    });
    const auto run = [&](const File& file, std::optional<std::chrono::milliseconds> pullAt,
                         const std::string& name) {
        firstReport = lastReport = 0;
        Process p({KORVEX_TOOL_PATH, "--verbose", "--restore", file.path.string()}, Env(),
                  temp.Path(), name);
        EXPECT_TRUE(p.Started());
        if (pullAt && WaitUntil([&] { return firstReport.load() != 0; }, 20s)) {
            std::this_thread::sleep_until(Steady::time_point(Steady::duration(firstReport.load())) +
                                          *pullAt);
            node->Unplug();
        }
        Outcome o;
        o.status = p.Wait(30s).value_or(-1);
        o.out = p.Out();
        o.err = p.Err();
        return o;
    };

    // How long a restore talks to the shifter.
    const Outcome whole = run(choose(firmware->Stored()), std::nullopt, "whole");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto talk = std::chrono::duration_cast<std::chrono::milliseconds>(
        Steady::duration(lastReport.load() - firstReport.load()));

    bool changedByAnUnplug = false;
    for (auto at = 0ms; at <= talk + 3ms; at += 1ms) {
        SCOPED_TRACE("unplugged " + std::to_string(at.count()) + " ms after the first report");
        node.reset();
        node = std::make_unique<EmulatedShifter>(testbed, NodeSpec{}, firmware);
        const auto before = firmware->Stored();
        const File& file = choose(before);
        const Outcome o = run(file, at, "pulled");
        const auto after = firmware->Stored();
        const bool h8 = after.h8 == file.values.h8 && after.h8Gain == file.values.h8Gain;
        const bool h8Old = after.h8 == before.h8 && after.h8Gain == before.h8Gain;
        const bool seq = after.sequential == file.values.sequential &&
                         after.sequentialGain == file.values.sequentialGain;
        const bool seqOld =
            after.sequential == before.sequential && after.sequentialGain == before.sequentialGain;
        if (!h8Old || !seqOld) changedByAnUnplug = changedByAnUnplug || o.status != 0;
        if (o.status == 0) {
            EXPECT_TRUE(h8 && seq) << o.out;
            continue;
        }
        EXPECT_EQ(o.status, 1) << o.err;
        // What the program may say, and what the shifter must hold then.
        struct Said {
            const char* text;
            bool holds;
            bool namesBackup;
        };
        const Said said[] = {
            {"was unplugged before anything was written: it is unchanged", h8Old && seqOld, false},
            {"H8 gain and analog mode were being written: it may hold some of them, and still "
             "holds its old sequential boundaries and sequential gain",
             seqOld, true},
            {"was unplugged: it now holds the file's H8 values, H8 gain and analog mode, but still "
             "its old sequential boundaries and sequential gain",
             h8 && seqOld, true},
            {"sequential gain were being written: it holds the file's H8 values, H8 gain and "
             "analog mode, and may hold some of its sequential values",
             h8, true},
            {"was unplugged after every value was written, before they were read back", h8 && seq,
             true},
        };
        const Said* match = nullptr;
        for (const Said& s : said) {
            if (o.err.find(s.text) != std::string::npos) match = &s;
        }
        ASSERT_NE(match, nullptr) << "no word of what the shifter holds:\n" << o.err;
        EXPECT_TRUE(match->holds) << o.err << "h8 " << int(after.h8[2]) << " (file "
                                  << int(file.values.h8[2]) << "), down "
                                  << int(after.sequential[0]) << " (file "
                                  << int(file.values.sequential[0]) << ")";
        if (match->namesBackup) {
            EXPECT_NE(o.err.find("what it held before the restore is kept in " +
                                 (temp / "data" / "korvex-tool" / "backups").string()),
                      std::string::npos)
                << o.err;
        }
    }
    firmware->SetOnReceived(nullptr);
    EXPECT_TRUE(changedByAnUnplug) << "no unplug came while the restore was writing";
}

// ---- two restores at once -----------------------------------------------------

TEST_F(ProgramOnEmulatedShifter, OfTwoRestoresAtOnceOneRestoresAndTheOtherIsRefused) {
    const fs::path a = OtherCalibration("a.json", 160, 170);
    const fs::path b = OtherCalibration("b.json", 156, 166);
    // Slow replies stretch each restore to well over the time two programs
    // take to start, so the two always overlap.
    firmware->SetReplyDelay(40);
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        Process first({KORVEX_TOOL_PATH, "--restore", a.string()}, Env(), temp.Path(), "a" + n);
        Process second({KORVEX_TOOL_PATH, "--restore", b.string()}, Env(), temp.Path(), "b" + n);
        const auto sa = first.Wait(30s), sb = second.Wait(30s);
        ASSERT_TRUE(sa && sb);
        const int successes = (*sa == 0) + (*sb == 0);
        ASSERT_EQ(successes, 1) << "round " << round << "\n" << first.Err() << second.Err();
        Process& refused = *sa == 0 ? second : first;
        EXPECT_EQ(*sa == 0 ? *sb : *sa, 1);
        EXPECT_NE(
            refused.Err().find("The shifter at /dev/hidraw0 is in use by another korvex-tool"),
            std::string::npos)
            << refused.Err();
        // The shifter holds what the successful one said it restored.
        const auto stored = firmware->Stored();
        EXPECT_EQ(stored.h8[2], *sa == 0 ? 160 : 156) << "round " << round;
        ExpectHandedBack();
    }
}

// ---- the bug report's node line ------------------------------------------------

// The report gives the node's own mode, owner and group, as this process
// sees them through the same testbed.
TEST_F(ProgramOnEmulatedShifter, ABugReportGivesTheNodesModeOwnerAndGroup) {
    const fs::path file = temp / "report.txt";
    const Outcome o = Run({"--bug-report", file.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/hidraw0", &st), 0);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const std::string line = "\n/dev/hidraw0: mode " + std::string(mode) + ", owner " +
                             std::to_string(st.st_uid) + ", group " + std::to_string(st.st_gid) +
                             ", this user may ";
    const std::string report = ReadText(file);
    const std::size_t nodes = report.find("\n== Shifter nodes");
    ASSERT_NE(nodes, std::string::npos) << report;
    EXPECT_NE(report.find(line, nodes), std::string::npos) << line << "\n" << report.substr(nodes);
}

// ---- the window's display taken away -----------------------------------------

TEST_F(ProgramOnEmulatedShifter, TheWindowLosingItsDisplayHandsTheShifterBack) {
    const std::string display =
        std::string(":").append(std::to_string(400 + (::getpid() + 1) % 4000));
    // The X server runs outside the testbed.
    Process xvfb({"Xvfb", display, "-screen", "0", "1200x600x24", "-nolisten", "tcp"},
                 {{"LD_PRELOAD", ""}}, temp.Path(), "xvfb");
    ASSERT_TRUE(xvfb.Started()) << "Xvfb is not installed (scripts/install-deps.sh)";
    const fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(socket); }, 20s)) << xvfb.Err();

    auto env = Env();
    env["DISPLAY"] = display;
    // Under the address sanitizer: libxkbcommon-x11 (not built with it)
    // reads past an X reply while Qt loads the keymap.
    {
        const fs::path suppressions = temp / "asan-suppressions.txt";
        std::ofstream(suppressions) << "interceptor_via_lib:libxkbcommon-x11.so\n";
        const char* options = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(options ? options : "") + (options ? ":" : "") +
                              "suppressions=" + suppressions.string();
    }
    Process program({KORVEX_TOOL_PATH, "--verbose"}, env, temp.Path(), "window");
    ASSERT_TRUE(program.Started());
    // Linked and at work: the mode is on and the program's intensity live.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !program.Running() ||
                   (firmware->ModeSwitchOn() &&
                    program.Err().find("set intensity to: 44") != std::string::npos);
        },
        30s))
        << program.Err();
    ASSERT_TRUE(program.Running()) << program.Err();
    ASSERT_TRUE(
        WaitUntil([&] { return firmware->CurrentGain() != firmware->Stored().h8Gain; }, 5s));

    xvfb.Signal(SIGTERM);
    const auto status = program.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the program outlived its display";
    EXPECT_EQ(*status, 1) << program.Err();
    ExpectHandedBack();
}

}  // namespace
}  // namespace korvex::testing
#endif
