// Whole-program runs of the scenarios in scenarios/, checked on their event
// logs: what the shifter received and when, what it stored, and how the run
// ended.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "headless/gui_application.h"
#include "headless/headless_main.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"
#include "simulated_shifter/gain_scale.h"
#include "simulated_shifter/gate_rule.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::headless {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path SourceDir() {
    if (const char* dir = std::getenv("KORVEX_SOURCE_DIR")) return dir;
    // Run by hand: this file lives in tests/sim of the source tree.
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

fs::path ScenarioPath(const std::string& name) { return SourceDir() / "scenarios" / name; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunLog {
    std::string raw;
    std::vector<json> events;
    int status = 0;
    std::string errors;

    // "out" events, in order.
    std::vector<json> Out() const {
        std::vector<json> out;
        for (const auto& e : events) {
            if (e.contains("out")) out.push_back(e);
        }
        return out;
    }
    std::vector<json> With(const char* key) const {
        std::vector<json> found;
        for (const auto& e : events) {
            if (e.contains(key)) found.push_back(e);
        }
        return found;
    }
    const json& End() const { return events.back().at("end"); }
};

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
    for (std::string line; std::getline(lines, line);) run.events.push_back(json::parse(line));
    return run;
}

RunLog RunFile(const std::string& name, RunOptions options = {}) {
    return RunText(ReadFile(ScenarioPath(name)), options);
}

bool StartsWith(const json& out, const std::string& prefix) {
    return out.at("out").get<std::string>().rfind(prefix, 0) == 0;
}

std::uint64_t T(const json& e) { return e.at("t").get<std::uint64_t>(); }

// Every log: times never go back, and it ends with the end record.
void ExpectWellFormed(const RunLog& run) {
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
    ASSERT_GE(out.size(), 10u);
    // Nothing goes out before the plug (300 ms); the product-ID read is the
    // first report, at the detection 500 ms after the device change.
    EXPECT_TRUE(StartsWith(out[0], "01 04 00 81")) << out[0];
    EXPECT_GE(T(out[0]), 300u);
    EXPECT_LE(T(out[0]), 900u);
    EXPECT_EQ(out[0]["out"].get<std::string>().size(), 12u * 3 - 1);
    // One second later the link start sends its seven reports.
    const char* linkStart[] = {"01 04 74 80", "01 04 6A 80", "01 04 12 10", "01 04 03 80",
                               "01 0A 01 00", "01 04 6B 80", "01 08 2D 01"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(StartsWith(out[1 + i], linkStart[i])) << i << ": " << out[1 + i];
        EXPECT_GE(T(out[1 + i]), T(out[0]) + 1000);
        EXPECT_LE(T(out[1 + i]), T(out[0]) + 1100);
    }
    // Closing: the shifter's own gain back, then the mode switch off 50 ms later.
    const json& restore = out[out.size() - 2];
    const json& off = out.back();
    EXPECT_TRUE(StartsWith(restore, "01 08 2D 01")) << restore;
    EXPECT_TRUE(StartsWith(off, "01 0A 00 00")) << off;
    EXPECT_EQ(T(off), T(restore) + 50);

    const json& end = run.End();
    EXPECT_EQ(end["m_wBootPID"], "0xC17B");
    EXPECT_EQ(end["m_nFirmwareVersion"], 0x0102);
}

TEST(HeadlessScenarios, SequentialCalibrationIsMeasuredAndStored) {
    const RunLog run = RunFile("sequential-calibration.json");
    ExpectWellFormed(run);
    bool measured = false;
    for (const auto& d : run.With("debug")) {
        measured = measured || d["debug"].get<std::string>().rfind("min:", 0) == 0;
    }
    EXPECT_TRUE(measured);
    const auto stored = run.With("stored");
    ASSERT_EQ(stored.size(), 1u);
    const auto seq = stored[0]["stored"]["sequential"];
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
    EXPECT_EQ((std::stoul(end["m_dwStepStates"].get<std::string>(), nullptr, 16) >> 8) & 0xFF, 8u)
        << "sequential fine-tune reached";
}

TEST(HeadlessScenarios, UnplugEndsTheLinkAndPlugStartsANewOne) {
    const RunLog run = RunFile("unplug-during-link.json");
    ExpectWellFormed(run);
    const auto out = run.Out();
    std::vector<std::uint64_t> productReads;
    for (const auto& o : out) {
        if (StartsWith(o, "01 04 00 81")) productReads.push_back(T(o));
    }
    ASSERT_EQ(productReads.size(), 2u);
    // Unplugged at 1800 ms and plugged again 1000 ms later: the lost device
    // receives nothing, and detection runs 500 ms after the plug.
    for (const auto& o : out) {
        EXPECT_FALSE(T(o) > 1800 && T(o) < 2800) << o;
    }
    EXPECT_GE(productReads[1], 2800u + 500u);
    EXPECT_LE(productReads[1], 2800u + 600u);
    // While no link is open the Close button is disabled.
    bool closeDisabled = false;
    for (const auto& c : run.With("control")) {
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
        if (T(out[i]) >= 2500 && StartsWith(out[i], "01 08 2D 01")) {
            restore = i;
            break;
        }
    }
    ASSERT_LT(restore + 2, out.size());
    EXPECT_TRUE(StartsWith(out[restore + 1], "01 04 76 80")) << out[restore + 1];
    EXPECT_TRUE(StartsWith(out[restore + 2], "01 04 7E 80")) << out[restore + 2];
    EXPECT_EQ(T(out[restore + 1]), T(out[restore]) + 500);
    const json& end = run.End();
    EXPECT_EQ(end["m_nCalib"], json::array({172, 84, 152, 108, 66, 148, 112, 72}));
    EXPECT_EQ(end["m_nSeqBound"], json::array({170, 70}));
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
    ASSERT_GE(stored.size(), 1u);
    const json& h8 = stored[0]["stored"]["h8"];
    // Odd gears on the high-X side: their limit lies above the even limit.
    EXPECT_GT(h8[0].get<int>(), h8[1].get<int>());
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
    for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>(h8[i].get<int>());
    const auto percent = sim::MainGainPercent(static_cast<std::uint8_t>(end["m_gain"].get<int>()));
    ASSERT_TRUE(percent.has_value());
    const auto gates = sim::DefaultGates();
    const char* names[] = {"1", "2", "3", "4", "5", "6", "7", "R"};
    const int bits[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int g = 0; g < 8; ++g) {
        const auto& p = gates.at(names[g]);
        const int x = static_cast<int>(sim::ScaleAxis(p.x, *percent));
        const int y = static_cast<int>(sim::ScaleAxis(p.y, *percent));
        EXPECT_EQ(sim::GateButtons(x, y, block, {168, 72}, false), 1u << bits[g])
            << "gate " << names[g] << " at " << x << "," << y;
    }
    const auto& n = gates.at("N");
    EXPECT_EQ(
        sim::GateButtons(static_cast<int>(sim::ScaleAxis(n.x, *percent)),
                         static_cast<int>(sim::ScaleAxis(n.y, *percent)), block, {168, 72}, false),
        0u)
        << "neutral engages no gate";
}

TEST(HeadlessScenarios, TheSameScenarioGivesTheSameBytes) {
    const RunLog first = RunFile("h8-calibration.json");
    const RunLog second = RunFile("h8-calibration.json");
    EXPECT_FALSE(first.raw.empty());
    EXPECT_TRUE(first.raw == second.raw) << "the event logs differ";
}

TEST(HeadlessScenarios, ClicksOnDisabledOrHiddenControlsAndStrayPointersAreIgnored) {
    RunOptions verbose;
    verbose.verbose = true;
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
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], "click 1020 ignored: the control is disabled");
    EXPECT_EQ(notes[1], "click 1000 ignored: the control is hidden");
    EXPECT_EQ(notes[2], "mouse at 5000,10 ignored: outside the client area");
    EXPECT_TRUE(run.Out().empty());
    EXPECT_EQ(T(run.events.back()), 350u);
}

TEST(HeadlessScenarios, SnapshotsAreWrittenAtTheScaledClientSize) {
    const fs::path dir = fs::path(::testing::TempDir()) / "korvex-headless-snapshots";
    fs::remove_all(dir);
    RunOptions options;
    options.scale = 1.5;
    options.snapshotsDir = (dir / "nested").string();
    fs::create_directories(options.snapshotsDir);
    const RunLog run = RunFile("plug-in-and-close.json", options);
    ExpectWellFormed(run);
    const ClientSize size = ClientSizeForScale(1.5);
    EXPECT_EQ(size.width, 1211);  // ceil(807 x 1.5)
    EXPECT_EQ(size.height, 696);  // ceil(471 x 1.4775)
    QImage image(QString::fromStdString((dir / "nested" / "linked.png").string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), size.width);
    EXPECT_EQ(image.height(), size.height);
    fs::remove_all(dir);
}

// ---- the command line ------------------------------------------------------

struct MainResult {
    int status = 0;
    std::string errors;
};

MainResult Main(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    MainResult r;
    r.status = RunHeadlessMain(static_cast<int>(argv.size()), argv.data());
    r.errors = ::testing::internal::GetCapturedStderr();
    return r;
}

fs::path WriteTemp(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(HeadlessMain, WritesTheSameLogAsTheRunnerToTheEventsFile) {
    const fs::path events = fs::path(::testing::TempDir()) / "korvex-headless-events.jsonl";
    const MainResult r = Main(
        {"--scenario", ScenarioPath("skip-on-adjust.json").string(), "--events", events.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadFile(events), RunFile("skip-on-adjust.json").raw);
    fs::remove(events);
}

struct BadScenario {
    const char* name;
    const char* text;
    const char* where;  // ":line: " and a part of the message
};

void PrintTo(const BadScenario& c, std::ostream* os) { *os << c.name; }

class HeadlessMainRefuses : public ::testing::TestWithParam<BadScenario> {};

TEST_P(HeadlessMainRefuses, ABadScenarioBeforeAnythingRuns) {
    const fs::path file = WriteTemp("korvex-bad-scenario.json", GetParam().text);
    const fs::path events = fs::path(::testing::TempDir()) / "korvex-bad-events.jsonl";
    fs::remove(events);
    const MainResult r = Main({"--scenario", file.string(), "--events", events.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(file.string() + GetParam().where), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(events)) << "nothing may run";
    fs::remove(file);
}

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
                    ":3: step 2: unknown action \"teleport\""}),
    [](const ::testing::TestParamInfo<BadScenario>& p) { return std::string(p.param.name); });

TEST(HeadlessMain, BadArgumentsGiveTheUsageAndStatusTwo) {
    MainResult r = Main({"--scenario"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("usage: korvex-tool --headless"), std::string::npos) << r.errors;
    r = Main({"--scenario", "/nonexistent/korvex/scenario.json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("cannot read scenario"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace korvex::headless
