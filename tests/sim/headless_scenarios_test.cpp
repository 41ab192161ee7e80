// Whole-program runs of the scenarios in scenarios/, checked on their event
// logs: what the shifter received and when, what it stored, and how the run
// ended.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "headless/gui_application.h"
#include "headless/headless_main.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"
#include "simulated_shifter/gain_scale.h"
#include "simulated_shifter/gate_rule.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"

namespace korvex::headless {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Without the environment variable, the three parent_path calls strip the file name, then sim,
// then tests, which leaves the root of the source tree. Moving this file to another depth means
// changing their number.
fs::path SourceDir() {
    if (const char* dir = std::getenv("KORVEX_SOURCE_DIR")) return dir;
    // Run by hand: this file lives in tests/sim of the source tree.
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

fs::path ScenarioPath(const std::string& name) { return SourceDir() / "scenarios" / name; }

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons rely on. A
// file that cannot be opened gives an empty string and no failure, so a caller that must tell the
// two apart checks for existence itself.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One finished run. The raw text is kept beside the parsed events because the tests for identical
// logs compare bytes, while the others look events up by key.
struct RunLog {
    std::string raw;
    std::vector<json> events;
    int status = 0;
    std::string errors;

    // "out" events, in order.
    std::vector<json> Out() const {
        // The copies keep the order of the log, so neighbours in the result are reports sent one
        // after the other, though events of other kinds may lie between them in the log.
        std::vector<json> out;
        for (const auto& e : events) {
            if (e.contains("out")) out.push_back(e);
        }
        return out;
    }
    // Selects by the presence of the key alone; its value is left to the caller. An empty result
    // means that no such event was logged, which some tests expect.
    std::vector<json> With(const char* key) const {
        std::vector<json> found;
        for (const auto& e : events) {
            if (e.contains(key)) found.push_back(e);
        }
        return found;
    }
    // Refers into events, so the RunLog must outlive the reference. The log must not be empty, and
    // at() throws if the last record holds no "end".
    const json& End() const { return events.back().at("end"); }
};

// Runs scenario text in this process, without the command line. The status is only kept here;
// ExpectWellFormed is what checks it, so a test calls that before it looks at single events.
RunLog RunText(const std::string& text, RunOptions options = {}) {
    EnsureGuiApplication();
    Scenario scenario;
    ScenarioError error;
    EXPECT_TRUE(ParseScenario(text, scenario, error)) << error.line << ": " << error.message;
    std::ostringstream events, errors;
    RunLog run;
    run.status = RunScenario(scenario, options, events, errors);
    run.raw = events.str();
    run.errors = errors.str();
    std::istringstream lines(run.raw);
    // Each line of the log must be a complete JSON value of its own: parse throws on a broken
    // line, which fails the test.
    for (std::string line; std::getline(lines, line);) run.events.push_back(json::parse(line));
    return run;
}

RunLog RunFile(const std::string& name, RunOptions options = {}) {
    return RunText(ReadFile(ScenarioPath(name)), options);
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
// Prefixes are written as the log writes reports, in upper-case hex pairs with one space between
// them.
bool StartsWith(const json& out, const std::string& prefix) {
    return out.at("out").get<std::string>().rfind(prefix, 0) == 0;
}

// Times are unsigned milliseconds. The checks therefore add to the earlier time, as in T(restore)
// + 50, since subtracting a later time from an earlier one would wrap to a huge number.
std::uint64_t T(const json& e) { return e.at("t").get<std::uint64_t>(); }

// Every log: times never go back, and it ends with the end record.
void ExpectWellFormed(const RunLog& run) {
    // Has to come before the rest: back() on an empty vector is undefined. The loop starts at 1 to
    // compare neighbours, and equal times pass, because several events can fall in the same
    // millisecond.
    ASSERT_FALSE(run.events.empty());
    for (std::size_t i = 1; i < run.events.size(); ++i) {
        EXPECT_LE(T(run.events[i - 1]), T(run.events[i])) << "line " << i + 1;
    }
    EXPECT_TRUE(run.events.back().contains("end"));
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST(HeadlessScenarios, PlugInLinksAndCloseHandsTheShifterBack) {
    const RunLog run = RunFile("plug-in-and-close.json");
    ExpectWellFormed(run);
    const auto out = run.Out();
    // Ten is the product-ID read, the seven link-start reports and the two closing ones. With
    // fewer, the indexes 0 to 7 below and the last two would overlap or run past the end.
    ASSERT_GE(out.size(), 10u);
    // Nothing goes out before the plug (300 ms); the product-ID read is the
    // first report, at the detection 500 ms after the device change.
    EXPECT_TRUE(StartsWith(out[0], "01 04 00 81")) << out[0];
    EXPECT_GE(T(out[0]), 300u);
    // The plug at 300 ms plus 500 ms gives 800 ms, so the upper bound leaves 100 ms of slack.
    EXPECT_LE(T(out[0]), 900u);
    // Twelve bytes, each two hex digits and a space except after the last: 12 * 3 - 1 = 35
    // characters.
    EXPECT_EQ(out[0]["out"].get<std::string>().size(), 12u * 3 - 1);
    // One second later the link start sends its seven reports.
    const char* linkStart[] = {"01 04 74 80", "01 04 6A 80", "01 04 12 10", "01 04 03 80",
                               "01 0A 01 00", "01 04 6B 80", "01 08 2D 01"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(StartsWith(out[1 + i], linkStart[i])) << i << ": " << out[1 + i];
        // Both bounds count from the product-ID read and not from the plug, so a detection that
        // comes a little later moves the whole window with it.
        EXPECT_GE(T(out[1 + i]), T(out[0]) + 1000);
        EXPECT_LE(T(out[1 + i]), T(out[0]) + 1100);
    }
    // Closing: the shifter's own gain back, then the mode switch off 50 ms later.
    const json& restore = out[out.size() - 2];
    // Taking the last two reports also checks that nothing is sent after the mode switch is off.
    const json& off = out.back();
    EXPECT_TRUE(StartsWith(restore, "01 08 2D 01")) << restore;
    EXPECT_TRUE(StartsWith(off, "01 0A 00 00")) << off;
    EXPECT_EQ(T(off), T(restore) + 50);

    const json& end = run.End();
    // The product ID is logged as a hex string and the firmware version as a number. JSON values
    // of different types never compare equal here, so each expectation must have the logged type.
    EXPECT_EQ(end["m_wBootPID"], "0xC17B");
    EXPECT_EQ(end["m_nFirmwareVersion"], 0x0102);
}

TEST(HeadlessScenarios, SequentialCalibrationIsMeasuredAndStored) {
    const RunLog run = RunFile("sequential-calibration.json");
    ExpectWellFormed(run);
    bool measured = false;
    // Any one debug line that begins with "min:" is enough; the flag keeps an earlier hit when
    // later lines do not match.
    for (const auto& d : run.With("debug")) {
        measured = measured || d["debug"].get<std::string>().rfind("min:", 0) == 0;
    }
    EXPECT_TRUE(measured);
    const auto stored = run.With("stored");
    // Exactly one store is allowed, so a calibration written twice fails here. The index below
    // depends on this check.
    ASSERT_EQ(stored.size(), 1u);
    const auto seq = stored[0]["stored"]["sequential"];
    // Compares what the shifter stored with what the program holds at the end of the run, so the
    // two sides must agree on the same pair.
    EXPECT_EQ(seq, run.End()["m_nSeqBound"]);
    // The down boundary lies toward the minus end, which has the larger Y.
    EXPECT_GT(seq[0].get<int>(), seq[1].get<int>());
    EXPECT_NE(seq, json::array({168, 72})) << "the stored defaults were not replaced";

    // From then on the shifter reports the minus and plus bits at the ends of
    // the travel: the +/- test passes on two entries into each, in order.
    const json& end = run.End();
    EXPECT_EQ(end["m_nTestLine"][8], 2);
    EXPECT_EQ(end["m_nTestLine"][9], 2);
    EXPECT_EQ(end["m_nTestProgress"], 10);
    // The step word is logged as hex text, and the sequential step is its second-lowest byte. A
    // word of 0x00000800, shifted right by 8 and masked, gives 8. The H-pattern step sits one byte
    // higher, as the H8 test below reads it.
    EXPECT_EQ((std::stoul(end["m_dwStepStates"].get<std::string>(), nullptr, 16) >> 8) & 0xFF, 8u)
        << "sequential fine-tune reached";
}

TEST(HeadlessScenarios, UnplugEndsTheLinkAndPlugStartsANewOne) {
    const RunLog run = RunFile("unplug-during-link.json");
    ExpectWellFormed(run);
    const auto out = run.Out();
    // Each link begins with one product-ID read, so the number of reads counts the links and their
    // times tell when each was detected.
    std::vector<std::uint64_t> productReads;
    for (const auto& o : out) {
        if (StartsWith(o, "01 04 00 81")) productReads.push_back(T(o));
    }
    ASSERT_EQ(productReads.size(), 2u);
    // Unplugged at 1800 ms and plugged again 1000 ms later: the lost device
    // receives nothing, and detection runs 500 ms after the plug.
    for (const auto& o : out) {
        // Both bounds are exclusive: a report stamped exactly 1800 or 2800 ms shares its
        // millisecond with the unplug or the plug, and is not held against the run.
        EXPECT_FALSE(T(o) > 1800 && T(o) < 2800) << o;
    }
    EXPECT_GE(productReads[1], 2800u + 500u);
    EXPECT_LE(productReads[1], 2800u + 600u);
    // While no link is open the Close button is disabled.
    bool closeDisabled = false;
    for (const auto& c : run.With("control")) {
        // The event has to fall between the unplug at 1800 ms and 3300 ms, the earliest time of
        // the next detection (2800 + 500). A Close button disabled before or after that proves
        // nothing about the gap, so it does not count.
        if (c["control"] == 1020 && c["enabled"] == false && T(c) >= 1800 && T(c) < 3300) {
            closeDisabled = true;
        }
    }
    EXPECT_TRUE(closeDisabled);
}

TEST(HeadlessScenarios, SkipOnAdjustLoadsTheStoredCalibration) {
    const RunLog run = RunFile("skip-on-adjust.json");
    ExpectWellFormed(run);
    const auto out = run.Out();
    // The click at 2500 ms: the live gain restore, 500 ms later both block reads.
    std::size_t restore = out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The time condition is needed because the link start sends a report with the same prefix;
        // without it the search would stop at that earlier one.
        if (T(out[i]) >= 2500 && StartsWith(out[i], "01 08 2D 01")) {
            restore = i;
            break;
        }
    }
    ASSERT_LT(restore + 2, out.size());
    EXPECT_TRUE(StartsWith(out[restore + 1], "01 04 76 80")) << out[restore + 1];
    EXPECT_TRUE(StartsWith(out[restore + 2], "01 04 7E 80")) << out[restore + 2];
    // Equality and not a range: the run counts virtual time, so the delay comes out the same on a
    // slow machine.
    EXPECT_EQ(T(out[restore + 1]), T(out[restore]) + 500);
    const json& end = run.End();
    EXPECT_EQ(end["m_nCalib"], json::array({172, 84, 152, 108, 66, 148, 112, 72}));
    EXPECT_EQ(end["m_nSeqBound"], json::array({170, 70}));
    // Eight is also the count after a full H-pattern calibration, so loading the stored values
    // leaves the program with a complete set although the lever was not worked.
    EXPECT_EQ(end["m_nCalibSamples"], 8);
    EXPECT_TRUE(run.With("stored").empty()) << "skipping stores nothing";
}

TEST(HeadlessScenarios, FineTuneDragAndApplyStoreTheMovedBoundary) {
    const RunLog run = RunFile("fine-tune-apply.json");
    ExpectWellFormed(run);
    const auto stored = run.With("stored");
    ASSERT_EQ(stored.size(), 1u);
    // Boundary 6-R dragged from 70 to 80; the rest as the shifter held them.
    EXPECT_EQ(stored[0]["stored"]["h8"], json::array({170, 86, 150, 110, 70, 150, 110, 80}));
    const auto out = run.Out();
    // Writing i + 1 < size() keeps the bound right for an empty list, where size() - 1 would wrap.
    // Each block write must be followed directly by the commit, 100 ms later. That a write took
    // place at all is shown by the store checked above.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (StartsWith(out[i], "01 03 76 08")) {
            EXPECT_TRUE(StartsWith(out[i + 1], "01 0B 00 00")) << out[i + 1];
            EXPECT_EQ(T(out[i + 1]), T(out[i]) + 100);
        }
    }
}

TEST(HeadlessScenarios, H8CalibrationThenGateTestReachesFineTune) {
    const RunLog run = RunFile("h8-calibration.json");
    ExpectWellFormed(run);
    const auto stored = run.With("stored");
    // At least one store, not exactly one: the gate test works the lever further after the
    // calibration. The checks below use the first store.
    ASSERT_GE(stored.size(), 1u);
    const json& h8 = stored[0]["stored"]["h8"];
    // Odd gears on the high-X side: their limit lies above the even limit.
    EXPECT_GT(h8[0].get<int>(), h8[1].get<int>());
    // The H-pattern step is the third byte of the step word: 0x000C0000 gives 12, the gate test,
    // and 0x000D0000 gives 13, the fine-tune. Each must be seen at some point of the run, as the
    // last state alone would not show that the test was passed through.
    bool tested = false, fineTune = false;
    for (const auto& s : run.With("steps")) {
        const auto word = std::stoul(s["steps"].get<std::string>(), nullptr, 16);
        tested = tested || ((word >> 16) & 0xFF) == 12;
        fineTune = fineTune || ((word >> 16) & 0xFF) == 13;
    }
    EXPECT_TRUE(tested);
    EXPECT_TRUE(fineTune);
    const json& end = run.End();
    EXPECT_EQ(end["m_nCalibSamples"], 8);
    EXPECT_GT(end["m_nTestProgress"].get<int>(), 7);

    // The stored regions put the centre of every gate of the simulated
    // shifter, as reported at the gain the calibration ran with, in its gear.
    std::array<std::uint8_t, 8> block{};
    // Keeps the order in which the shifter stored the eight boundaries, because GateButtons
    // receives them as one block in that order.
    for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>(h8[i].get<int>());
    // The gate positions must be scaled with the gain of this run before they are compared with
    // the stored boundaries, which were measured at that gain. A gain without a known percentage
    // stops the test here, before the value is dereferenced.
    const auto percent = sim::MainGainPercent(static_cast<std::uint8_t>(end["m_gain"].get<int>()));
    ASSERT_TRUE(percent.has_value());
    const auto gates = sim::DefaultGates();
    const char* names[] = {"1", "2", "3", "4", "5", "6", "7", "R"};
    const int bits[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int g = 0; g < 8; ++g) {
        const auto& p = gates.at(names[g]);
        const int x = static_cast<int>(sim::ScaleAxis(p.x, *percent));
        const int y = static_cast<int>(sim::ScaleAxis(p.y, *percent));
        // Equality demands the gate's own bit and no other: gate "3" has index 2 and must give 1
        // << 2 = 4, and "R" must give 1 << 7 = 128. Regions that overlap at a gate's centre would
        // set two bits and fail.
        EXPECT_EQ(sim::GateButtons(x, y, block, {168, 72}, false), 1u << bits[g])
            << "gate " << names[g] << " at " << x << "," << y;
    }
    // Without this check, regions stretched right across the middle could still pass the loop
    // above.
    const auto& n = gates.at("N");
    EXPECT_EQ(
        sim::GateButtons(static_cast<int>(sim::ScaleAxis(n.x, *percent)),
                         static_cast<int>(sim::ScaleAxis(n.y, *percent)), block, {168, 72}, false),
        0u)
        << "neutral engages no gate";
}

// Both runs share one process, so state left behind by the first that changes the second also
// shows up here. Comparing inside EXPECT_TRUE keeps a failure from printing both logs in full.
TEST(HeadlessScenarios, TheSameScenarioGivesTheSameBytes) {
    const RunLog first = RunFile("h8-calibration.json");
    const RunLog second = RunFile("h8-calibration.json");
    EXPECT_FALSE(first.raw.empty());
    EXPECT_TRUE(first.raw == second.raw) << "the event logs differ";
}

TEST(HeadlessScenarios, ClicksOnDisabledOrHiddenControlsAndStrayPointersAreIgnored) {
    RunOptions verbose;
    verbose.verbose = true;
    // With the shifter detached no link opens, which leaves control 1020 disabled. The pointer
    // position lies far outside the client area, and the two keys are expected to leave no note.
    const RunLog run = RunText(R"({"shifter": {"attached": false}, "steps": [
        {"wait": 300}, {"click": 1020}, {"click": 1000},
        {"mouse": "move", "at": [5000, 10]}, {"key": "Escape"}, {"key": "Enter"}, {"wait": 50}
    ]})",
                               verbose);
    ExpectWellFormed(run);
    // Without a shifter, detection keeps trying; --verbose shows its lines.
    EXPECT_NE(run.errors.find("DetectDevice...\n"), std::string::npos) << run.errors;
    std::vector<std::string> notes;
    for (const auto& r : run.With("runner")) notes.push_back(r["runner"]);
    // Exactly three notes, one for each ignored input and in step order, so an extra note from the
    // key presses would fail here.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], "click 1020 ignored: the control is disabled");
    EXPECT_EQ(notes[1], "click 1000 ignored: the control is hidden");
    EXPECT_EQ(notes[2], "mouse at 5000,10 ignored: outside the client area");
    EXPECT_TRUE(run.Out().empty());
    // Only the two waits take time: 300 + 50 = 350 ms. Clicks, pointer moves and keys take none,
    // whether they are ignored or not.
    EXPECT_EQ(T(run.events.back()), 350u);
}

TEST(HeadlessScenarios, SnapshotsAreWrittenAtTheScaledClientSize) {
    const testing::TempFolder temp;
    const fs::path dir = temp.Path();
    RunOptions options;
    options.scale = 1.5;
    options.snapshotsDir = (dir / "nested").string();
    // The folder is made here because RunFile goes straight to the runner; creating the snapshot
    // folder is checked as part of the command-line tests further down.
    fs::create_directories(options.snapshotsDir);
    const RunLog run = RunFile("plug-in-and-close.json", options);
    ExpectWellFormed(run);
    const ClientSize size = ClientSizeForScale(1.5);
    // The two sides scale by different factors: 807 x 1.5 = 1210.5 and 471 x 1.4775 = 695.9, both
    // rounded up. Scaling the height by 1.5 would give 707.
    EXPECT_EQ(size.width, 1211);  // ceil(807 x 1.5)
    EXPECT_EQ(size.height, 696);  // ceil(471 x 1.4775)
    QImage image(QString::fromStdString((dir / "nested" / "linked.png").string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), size.width);
    EXPECT_EQ(image.height(), size.height);
}

// A headless run draws the map only for a snapshot: its snapshots and its
// events are those of a run that draws the map at every display call, as
// the window does, byte for byte.
TEST(HeadlessScenarios, TheMapDrawnOnlyForSnapshotsGivesTheSameSnapshots) {
    const struct {
        const char* scenario;
        double scale;
    } cases[] = {{"h8-calibration.json", 1.0},
                 {"fine-tune-apply.json", 1.25},
                 {"sequential-calibration.json", 1.0},
                 {"plug-in-and-close.json", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const testing::TempFolder temp;
        RunLog runs[2];
        // The index serves as both the run number and the switch: 0 draws the map only for
        // snapshots, 1 draws it at every call. Separate folders keep the second run from
        // overwriting the pictures of the first.
        for (int every = 0; every < 2; ++every) {
            RunOptions options;
            options.scale = c.scale;
            options.drawMapEveryCall = every == 1;
            options.snapshotsDir = (temp.Path() / (every == 1 ? "every" : "lazy")).string();
            fs::create_directories(options.snapshotsDir);
            runs[every] = RunFile(c.scenario, options);
            ExpectWellFormed(runs[every]);
        }
        // The runs write to different folders, so this also requires that the event log does not
        // depend on the snapshot path.
        EXPECT_EQ(runs[0].raw, runs[1].raw);
        int shots = 0;
        for (const auto& entry : fs::directory_iterator(temp.Path() / "every")) {
            ++shots;
            const fs::path lazy = temp.Path() / "lazy" / entry.path().filename();
            ASSERT_TRUE(fs::exists(lazy)) << lazy;
            EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(lazy)) << entry.path().filename();
        }
        // A scenario that takes no snapshot would pass the loop without comparing a thing, so at
        // least one picture is required.
        EXPECT_GT(shots, 0);
    }
}

// ---- the command line ------------------------------------------------------

struct MainResult {
    int status = 0;
    std::string errors;
};

// Runs the headless entry point in this process and returns what it wrote to stderr. The arguments
// start after --headless, without the program name. Captures cannot be nested, so each call ends
// its own before it returns.
MainResult Main(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStderr();
    MainResult r;
    r.status = RunHeadlessMain(args);
    r.errors = ::testing::internal::GetCapturedStderr();
    return r;
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the next line of a test reads the file or hands it to Main.
    std::ofstream(path, std::ios::binary) << text;
}

// The command line runs without optional flags and RunFile with default RunOptions, so equal logs
// also show that the two sets of defaults agree.
TEST(HeadlessMain, WritesTheSameLogAsTheRunnerToTheEventsFile) {
    const testing::TempFolder temp;
    const fs::path events = temp / "events.jsonl";
    const MainResult r = Main(
        {"--scenario", ScenarioPath("skip-on-adjust.json").string(), "--events", events.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadFile(events), RunFile("skip-on-adjust.json").raw);
}

struct BadScenario {
    const char* name;
    std::string text;
    // Appended to the scenario's path to form the text searched for, so the message must name the
    // file, the line and the reason together, with nothing in between.
    const char* where;  // ":line: " and a part of the message
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the bytes of the struct.
void PrintTo(const BadScenario& c, std::ostream* os) { *os << c.name; }

class HeadlessMainRefuses : public ::testing::TestWithParam<BadScenario> {};

TEST_P(HeadlessMainRefuses, ABadScenarioBeforeAnythingRuns) {
    const testing::TempFolder temp;
    const fs::path file = temp / "bad-scenario.json";
    WriteFile(file, GetParam().text);
    // Neither the log nor the snapshot folder exists beforehand, so finding one afterwards proves
    // that the program went on past the refusal.
    const fs::path events = temp / "events.jsonl";
    const fs::path shots = temp / "shots";
    const MainResult r = Main(
        {"--scenario", file.string(), "--events", events.string(), "--snapshots", shots.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(file.string() + GetParam().where), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(events)) << "nothing may run";
    EXPECT_FALSE(fs::exists(shots)) << "nothing may be created";
}

// Steps that would expand past the bounds of a scenario: refused at their
// line, before their actions are made.
std::string Steps(const std::string& step, int count) {
    // Puts every step on a line of its own below the opening bracket, so step n stands on line n +
    // 1. That is why a refusal of step 3 is expected at ":4:".
    std::string text = "{\"steps\": [";
    for (int i = 0; i < count; ++i) text += (i ? ",\n" : "\n") + step;
    return text + "]}";
}

// The totals add up over the steps, and the step that crosses a limit is the one named. One wait
// of 86400000 ms is exactly 24 hours and passes, so the second is refused. Two lever moves of
// 50000000 ms make 100000000, past the same limit. For the 400000 ms drags, two stay within 200000
// actions and the third does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessMainRefuses,
    ::testing::Values(
        BadScenario{"SyntaxError", "{\n  \"steps\": [\n    {\"wait\": 10,}\n  ]\n}\n",
                    ":3: syntax error"},
        BadScenario{"UnknownField",
                    "{\n  \"shifter\": {\n    \"mode\": \"h8\",\n    \"speed\": 3\n  },\n"
                    "  \"steps\": []\n}\n",
                    ":4: unknown field \"speed\""},
        BadScenario{"UnknownAction", "{\"steps\": [\n  {\"wait\": 1},\n  {\"teleport\": 1}\n]}",
                    ":3: step 2: unknown action \"teleport\""},
        // 55 bytes that once became 17 million actions.
        BadScenario{"DayLongDrag", R"({"steps":[{"drag":[[0,0],[1,1]],"ms":86400000}]})",
                    ":1: step 1: the scenario would make more than 200000 actions"},
        BadScenario{"SeveralDayLongDrags", Steps(R"({"drag":[[0,0],[1,1]],"ms":86400000})", 4),
                    ":2: step 1: the scenario would make more than 200000 actions"},
        BadScenario{"LongDragsTogether", Steps(R"({"drag":[[0,0],[1,1]],"ms":400000})", 6),
                    ":4: step 3: the scenario would make more than 200000 actions"},
        BadScenario{"DayLongWaitsTogether", Steps(R"({"wait":86400000})", 5),
                    ":3: step 2: the scenario would take more than 24 hours"},
        BadScenario{"LeverMovesTogether", Steps(R"({"lever":"1","ms":50000000})", 3),
                    ":3: step 2: the scenario would take more than 24 hours"}),
    [](const ::testing::TestParamInfo<BadScenario>& p) { return std::string(p.param.name); });

TEST(HeadlessMain, BadArgumentsGiveTheUsageAndStatusTwo) {
    // The option is the last argument, so its value is missing.
    MainResult r = Main({"--scenario"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("usage: korvex-tool --headless"), std::string::npos) << r.errors;
}

// Files that cannot serve as they are given: refused with status 2 before the
// event log or the snapshot folder is touched.
struct BadFiles {
    const char* name;
    // Builds the arguments in the test's own folder.
    std::function<std::vector<std::string>(const fs::path& dir)> args;
    // Only the fixed part of the message, since the rest may hold the path of a temporary folder
    // that differs on every run.
    const char* message;
};

void PrintTo(const BadFiles& c, std::ostream* os) { *os << c.name; }

class HeadlessMainFiles : public ::testing::TestWithParam<BadFiles> {};

// Valid and short, so a refusal in the cases that use it comes from the file arguments and not
// from the scenario's contents.
const char* const kGoodScenario = "{\"steps\": [{\"wait\": 10}]}";

// Every file and folder under dir with its contents ("/" for a folder).
std::map<std::string, std::string> FolderState(const fs::path& dir) {
    // The map sorts by path, so two states compare equal whatever order the file system lists its
    // entries in. Contents are included, so a file overwritten in place shows up as well as a new
    // or missing one.
    std::map<std::string, std::string> state;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        state[e.path().string()] = e.is_directory() ? "/" : ReadFile(e.path());
    }
    return state;
}

TEST_P(HeadlessMainFiles, AreRefusedBeforeAnythingIsWritten) {
    const testing::TempFolder temp;
    const fs::path scenario = temp / "scenario.json";
    WriteFile(scenario, kGoodScenario);
    // The case may create files, folders and links of its own here, so the folder's state is
    // recorded only after this call. Taken earlier, it would count the case's own set-up as
    // something the program wrote.
    std::vector<std::string> args = GetParam().args(temp.Path());
    const auto before = FolderState(temp.Path());
    const MainResult r = Main(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(GetParam().message), std::string::npos) << r.errors;
    EXPECT_EQ(ReadFile(scenario), kGoodScenario) << "the scenario was overwritten";
    EXPECT_EQ(FolderState(temp.Path()), before) << "a file was written, made or replaced";
    // The snapshot cases fail late in the list of checks, yet the event log must not be left
    // behind by them either.
    EXPECT_FALSE(fs::exists(temp / "events.jsonl"));
    EXPECT_FALSE(fs::exists(temp / "shots"));
    // One line (with the usage only for bad arguments).
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

// Builds a full argument list without checking that the paths exist, as the cases pass missing and
// clashing ones on purpose.
std::vector<std::string> With(const fs::path& scenario, const fs::path& events,
                              const fs::path& shots) {
    return {"--scenario",    scenario.string(), "--events",
            events.string(), "--snapshots",     shots.string()};
}

// The same with the run's links recorded to record.
std::vector<std::string> With(const fs::path& scenario, const fs::path& events,
                              const fs::path& shots, const fs::path& record) {
    std::vector<std::string> args = With(scenario, events, shots);
    args.insert(args.end(), {"--record", record.string()});
    return args;
}

// A scenario in d that replays the recording d/played.rec, both written.
fs::path ReplayingScenario(const fs::path& d) {
    // The scenario names the recording by its bare file name while the cases pass its full path,
    // so the refusal depends on the name being resolved against the scenario's folder.
    WriteFile(d / "played.rec", "R: 1 06\nI: 3 3a5e c17b\n");
    WriteFile(d / "replaying.json", R"({"replay": "played.rec", "steps": [{"wait": 10}]})");
    return d / "replaying.json";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessMainFiles,
    ::testing::Values(
        BadFiles{"ScenarioMissing",
                 [](const fs::path& d) {
                     return With(d / "none.json", d / "events.jsonl", d / "shots");
                 },
                 "korvex-tool: cannot read scenario "},
        BadFiles{"ScenarioIsAFolder",
                 [](const fs::path& d) {
                     fs::create_directory(d / "folder.json");
                     return With(d / "folder.json", d / "events.jsonl", d / "shots");
                 },
                 "korvex-tool: cannot read scenario "},
        BadFiles{"ScenarioTooLarge",
                 [](const fs::path& d) {
                     // One byte over the limit is the smallest size that must be refused.
                     std::ofstream(d / "big.json") << std::string(kMaxScenarioBytes + 1, ' ');
                     return With(d / "big.json", d / "events.jsonl", d / "shots");
                 },
                 "is larger than 16 MiB"},
        BadFiles{"EventsIsTheScenario",
                 [](const fs::path& d) {
                     return With(d / "scenario.json", d / "scenario.json", d / "shots");
                 },
                 "is the scenario file itself"},
        BadFiles{"EventsIsTheScenarioByAnotherName",
                 [](const fs::path& d) {
                     fs::create_directory(d / "sub");
                     // Both arguments are indirect: the scenario goes through sub/.. and the log
                     // is a link to it. Comparing the two path strings would find them different,
                     // and the run would then overwrite the scenario.
                     fs::create_symlink(d / "scenario.json", d / "sub" / "log.jsonl");
                     return With(d / "sub" / ".." / "scenario.json", d / "sub" / "log.jsonl",
                                 d / "shots");
                 },
                 "is the scenario file itself"},
        BadFiles{"RecordIsTheScenarioByAnotherName",
                 [](const fs::path& d) {
                     return With(d / "scenario.json", d / "events.jsonl", d / "shots",
                                 d / "." / "scenario.json");
                 },
                 "is the scenario file itself"},
        BadFiles{"RecordIsTheEventLog",
                 [](const fs::path& d) {
                     // The folder has to exist for sub/.. to lead back to d. The event log itself
                     // does not exist yet, so the match cannot depend on both files being there.
                     fs::create_directory(d / "sub");
                     return With(d / "scenario.json", d / "events.jsonl", d / "shots",
                                 d / "sub" / ".." / "events.jsonl");
                 },
                 "the event log and the recording name the same file"},
        BadFiles{"RecordIsTheRecordingTheScenarioReplays",
                 [](const fs::path& d) {
                     return With(ReplayingScenario(d), d / "events.jsonl", d / "shots",
                                 d / "played.rec");
                 },
                 "is the recording the scenario replays"},
        BadFiles{"EventsIsTheRecordingTheScenarioReplaysThroughALink",
                 [](const fs::path& d) {
                     const fs::path scenario = ReplayingScenario(d);
                     // The link points to the recording, so opening the log for writing would
                     // empty the file the scenario is about to replay.
                     fs::create_symlink(d / "played.rec", d / "log.jsonl");
                     return With(scenario, d / "log.jsonl", d / "shots");
                 },
                 "is the recording the scenario replays"},
        BadFiles{"RecordIsTheSnapshotFolder",
                 [](const fs::path& d) {
                     // The folder does not exist yet and the recording's path ends in a slash, and
                     // the two must still be recognised as the same place.
                     return With(d / "scenario.json", d / "events.jsonl", d / "shots",
                                 d / "shots/");
                 },
                 "is the snapshot folder"},
        BadFiles{"EventsCannotBeWritten",
                 [](const fs::path& d) {
                     // The parent folder "no" is never created, so the log cannot be opened. The
                     // snapshot folder must not be left behind in that case.
                     return With(d / "scenario.json", d / "no" / "events.jsonl", d / "shots");
                 },
                 "cannot write the event log"},
        BadFiles{"SnapshotsIsAFile",
                 [](const fs::path& d) {
                     std::ofstream(d / "shots.png") << "x";
                     return With(d / "scenario.json", d / "events.jsonl", d / "shots.png");
                 },
                 "cannot create the snapshot folder"},
        BadFiles{"SnapshotsUnderAFile",
                 [](const fs::path& d) {
                     // A regular file stands where a parent folder is needed, so the failure comes
                     // from higher up the path than in the case before.
                     std::ofstream(d / "plain") << "x";
                     return With(d / "scenario.json", d / "events.jsonl", d / "plain" / "shots");
                 },
                 "cannot create the snapshot folder"}),
    [](const ::testing::TestParamInfo<BadFiles>& p) { return std::string(p.param.name); });

TEST(HeadlessMain, EventsFileThatDoesNotExistYetIsCreatedWithTheFolder) {
    const testing::TempFolder temp;
    const fs::path scenario = temp / "scenario.json";
    WriteFile(scenario, kGoodScenario);
    // The parent "a" is missing too, so the snapshot folder has to be created with its parents.
    const MainResult r = Main(With(scenario, temp / "events.jsonl", temp / "a" / "shots"));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fs::is_directory(temp / "a" / "shots"));
    EXPECT_NE(ReadFile(temp / "events.jsonl").find("\"end\""), std::string::npos);
}

// Bytes from a file name or a scenario reach the terminal escaped: no control
// byte acts on it, no invalid UTF-8 garbles it, and the message stays a line.
TEST(HeadlessMain, MessagesEscapeControlBytesAndInvalidUtf8) {
    const testing::TempFolder temp;
    // The name holds a line break, an escape byte and 0xff, which is never valid in UTF-8. It is
    // created as a folder so that reading it as a scenario fails and the message has to quote the
    // name.
    const std::string oddName = "a\nb\x1b[2J\xff.json";
    fs::create_directory(temp / oddName);
    MainResult r = Main({"--scenario", (temp / oddName).string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("a\\nb\\u001b[2J\\u00ff.json"), std::string::npos) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;

    const fs::path scenario = temp / "s.json";
    WriteFile(scenario, "{\"steps\": [],\n \"x\\u001b[31m\xfe\": 1}");
    r = Main({"--scenario", scenario.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(":2: unknown field \"x\\u001b[31m\\u00fe\""), std::string::npos)
        << r.errors;
    for (const char c : r.errors) {
        // Plain char may be signed, which would turn bytes from 0x80 up into negative numbers. As
        // unsigned values they are compared with the printable ASCII range, 0x20 to 0x7E, with the
        // line break as the one exception.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << static_cast<int>(byte);
    }

    // An option's own text is quoted in the message too, so it has to pass through the same
    // escaping as file names and field names.
    r = Main({"--scenario", scenario.string(), "--\x1b]0;title\x07"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("unknown option \"--\\u001b]0;title\\u0007\""), std::string::npos)
        << r.errors;
}

// The flags the runner shares with the window reach the run from every
// position of the program's command line: the snapshot shows the scale and
// the gate tiles (-skipseq leaves out the sequential two).
TEST(HeadlessMain, SharedFlagsReachTheRunInEveryPosition) {
    const testing::TempFolder temp;
    const std::string scenario = ScenarioPath("plug-in-and-close.json").string();
    struct Case {
        // Also names the case's snapshot folder and event log, so it has to be unique among the
        // cases.
        const char* name;
        std::vector<std::string> before, after;  // around --headless
        bool skipSeq;
        int width;
    };
    const Case cases[] = {
        {"Plain", {}, {}, false, 807},
        {"SkipSeqBefore", {"-skipseq"}, {}, true, 807},
        {"SkipSeqAfter", {}, {"-skipseq"}, true, 807},
        {"ScaleBefore", {"--scale", "1.5"}, {}, false, 1211},
        {"ScaleAfter", {}, {"--scale=1.5"}, false, 1211},
        {"BothBefore", {"--scale=1.5", "-skipseq", "--verbose"}, {}, true, 1211},
    };
    // Holds the first picture for each pair of -skipseq and width. SkipSeqBefore stores the one
    // for (true, 807) and SkipSeqAfter must match it pixel for pixel; the scale cases do the same
    // for (false, 1211).
    std::map<std::pair<bool, int>, QImage> pictures;
    for (const Case& c : cases) {
        const fs::path shots = temp / c.name;
        // Unlike the other tests, this one starts from a whole command line with the program name,
        // because ParseCommandLine is what has to carry flags from before --headless into
        // headlessArgs.
        std::vector<std::string> args{"korvex-tool"};
        args.insert(args.end(), c.before.begin(), c.before.end());
        args.push_back("--headless");
        args.insert(args.end(), {"--scenario", scenario, "--snapshots", shots.string(), "--events",
                                 (temp / (std::string(c.name) + ".jsonl")).string()});
        args.insert(args.end(), c.after.begin(), c.after.end());
        const app::CommandLine cl = app::ParseCommandLine(args);
        ASSERT_TRUE(cl.headless && cl.error.empty()) << c.name;
        const MainResult r = Main(cl.headlessArgs);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.errors;
        const QImage image(QString::fromStdString((shots / "linked.png").string()));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.width(), c.width) << c.name;
        // --verbose from before --headless sends the diagnostic lines too.
        const bool verbose =
            std::find(c.before.begin(), c.before.end(), "--verbose") != c.before.end();
        // Checked in both directions: the diagnostic lines must appear with --verbose and must be
        // absent without it.
        EXPECT_EQ(r.errors.find("DetectDevice") != std::string::npos, verbose) << c.name;
        const auto key = std::make_pair(c.skipSeq, c.width);
        if (pictures.count(key)) {
            EXPECT_TRUE(image == pictures[key]) << c.name << ": same flags, same picture";
        } else {
            pictures[key] = image;
        }
    }
    // The comparisons in the loop would also hold if -skipseq were ignored everywhere, so the
    // pictures with and without it must differ at the same width.
    EXPECT_FALSE(pictures.at({true, 807}) == pictures.at({false, 807}))
        << "-skipseq left the gate tiles as they were";
}

}  // namespace
}  // namespace korvex::headless
