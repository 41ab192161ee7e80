// Replaying a recording in the simulated shifter: the device side on its own,
// then whole headless runs recorded and replayed.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"
#include "link/shifter_contract.h"
#include "manual_ports/manual_clock.h"
#include "recording/recording_host.h"
#include "recording/report_section.h"
#include "simulated_shifter/simulated_shifter.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/support/temp_folder.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Plays recordings back at two levels. The fixture hands a small recording built in memory to a
// SimulatedShifter and steps a manual clock, checking which report is due at each moment. The
// whole-run test loads a scenario, records its run to a file, reads that file back and replays it
// over the same steps without the lever; the two event logs must be equal. Slurp reads in binary,
// so line endings reach the checks unchanged.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fills up with zeros to 12 bytes, so that {1, 0, 0, 0x11} gains eight and whole reports can be
// compared with ==. A longer input would be cut.
Bytes Sized(Bytes b) {
    b.resize(12, 0);
    return b;
}

// Takes milliseconds and stores micros: 5 becomes 5000.
recording::RecordedReport At(std::uint64_t ms, bool output, Bytes bytes) {
    return {ms * 1000, output, Sized(std::move(bytes)), 0};
}

// The recorded request and the live ones are both built here, so they match byte for byte.
Bytes ReadRegister(std::uint8_t reg) { return Sized({1, contract::cls::kRegisterRead, reg}); }

// One recorded link: status reports at 0 and 10 ms, the firmware register
// asked at 5 ms and answered (9.9, not the simulated 1.2) at 7 ms, and a
// reply the program never asked for at 12 ms.
std::shared_ptr<recording::Recording> OneLink() {
    auto r = std::make_shared<recording::Recording>();
    r->links.resize(1);
    r->links[0].reports = {
        At(0, false, {1, 0, 0, 0x11}),
        At(5, true, ReadRegister(contract::reg::kFirmware)),
        At(7, false, {2, 0, contract::reply::kFirmware, contract::reply::kFirmwareQualifier, 9, 9}),
        At(10, false, {1, 0, 0, 0x22}),
        At(12, false, {2, 0, 0x55}),
    };
    return r;
}

// The clock stands at 1000 when the link comes up, so a recorded time of 10 ms falls due at 1010.
// The recording is handed over before SetLinked, because a link takes up its recorded reports from
// the moment it starts.
struct ReplayedShifter : ::testing::Test {
    ReplayedShifter() : clock(1000), shifter(sim::ShifterConfig{}, clock) {
        shifter.SetReplay(OneLink());
        shifter.SetLinked(true);
    }
    std::optional<Bytes> Take() { return shifter.TakeDueReport(); }
    // Time since the link began, not clock time; inside the fixture this hides the free function
    // that builds reports.
    void At(std::uint32_t ms) { clock.Set(1000 + ms); }

    // Must stay above shifter: members are built in the order they are declared, and the shifter
    // is constructed with the clock.
    ManualClock clock;
    sim::SimulatedShifter shifter;
};

TEST_F(ReplayedShifter, PlaysInputsAtTheirTimesAndRepliesToTheSameRegister) {
    EXPECT_EQ(Take(), Sized({1, 0, 0, 0x11}));
    EXPECT_EQ(Take(), std::nullopt);  // no status of the lever's own
    EXPECT_EQ(shifter.NextEventTime(), 1010u);

    At(6);
    shifter.ReceiveOutputReport(ReadRegister(contract::reg::kFirmware));
    EXPECT_EQ(Take(), std::nullopt) << "the recorded reply came 2 ms after the request";
    At(8);
    EXPECT_EQ(Take(),
              Sized({2, 0, contract::reply::kFirmware, contract::reply::kFirmwareQualifier, 9, 9}));

    At(10);
    EXPECT_EQ(Take(), Sized({1, 0, 0, 0x22}));
    At(12);
    EXPECT_EQ(Take(), Sized({2, 0, 0x55})) << "an unasked reply plays at its own time";
    At(500);
    EXPECT_EQ(Take(), std::nullopt) << "the recording is over";
    // Asked again: the recording's last answer, as the shifter gave it.
    shifter.ReceiveOutputReport(ReadRegister(contract::reg::kFirmware));
    At(502);
    EXPECT_EQ(Take(),
              Sized({2, 0, contract::reply::kFirmware, contract::reply::kFirmwareQualifier, 9, 9}));
}

// A register read more often than the recording answered it: each recorded
// answer in turn, then the last one again (a window reads each stored gain
// once, --dump of its report twice). Only a register the recording never
// answered gets the simulated memory's reply.
TEST(ReplayedRegister, AnswersAsRecordedThenItsLastAnswerAgain) {
    constexpr std::uint8_t kGainCode = 0x2A;  // not the simulated memory's
    const auto reply = [](std::uint8_t value) {
        return Bytes{2, 0, contract::reply::kH8Gain, 0, value};
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> recorded;  // the stored gain's recorded answers
        std::vector<std::uint8_t> expected;  // what four reads get
    };
    const Case cases[] = {
        {"answered once", {kGainCode}, {kGainCode, kGainCode, kGainCode, kGainCode}},
        {"answered twice", {kGainCode, 0x30}, {kGainCode, 0x30, 0x30, 0x30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = std::make_shared<recording::Recording>();
        r->links.resize(1);
        std::uint64_t ms = 0;
        for (const std::uint8_t value : c.recorded) {
            r->links[0].reports.push_back(At(ms, true, ReadRegister(contract::reg::kH8Gain)));
            r->links[0].reports.push_back(At(ms + 1, false, reply(value)));
            ms += 10;
        }
        ManualClock clock(1000);
        sim::SimulatedShifter shifter(sim::ShifterConfig{}, clock);
        const std::uint8_t simulated = shifter.Stored().h8Gain;
        ASSERT_NE(simulated, kGainCode);
        shifter.SetReplay(r);
        shifter.SetLinked(true);
        // The reply to a read of reg, 5 ms on.
        const auto ask = [&](std::uint8_t reg) {
            shifter.ReceiveOutputReport(ReadRegister(reg));
            clock.Set(clock.TimeGetTime() + 5);
            std::optional<Bytes> got;
            while (auto next = shifter.TakeDueReport()) {
                if ((*next)[0] == contract::kRegisterReplyId) got = next;
            }
            return got;
        };
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const auto got = ask(contract::reg::kH8Gain);
            ASSERT_TRUE(got);
            EXPECT_EQ((*got)[contract::reply::kData], c.expected[i]);
        }
        // Never answered in the recording: the simulated memory's firmware.
        const auto firmware = ask(contract::reg::kFirmware);
        ASSERT_TRUE(firmware);
        EXPECT_EQ((*firmware)[contract::reply::kData], 2);  // 1.2: minor, then major
        EXPECT_EQ((*firmware)[contract::reply::kData + 1], 1);
    }
}

TEST_F(ReplayedShifter, ALinkPastTheRecordingIsSimulatedAgain) {
    // Dropping the link and raising it again starts a second one, and the recording holds just
    // one.
    shifter.SetLinked(false);
    At(100);
    shifter.SetLinked(true);
    const auto status = Take();
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)[contract::status::kX1], 128) << "the lever's own status report";
}

// ---- whole runs ------------------------------------------------------------

fs::path SourceDir() {
    // The environment variable wins. Otherwise the root is three steps up from this source file:
    // tests/recording, tests, then the root.
    if (const char* dir = std::getenv("KORVEX_SOURCE_DIR")) return dir;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

headless::Scenario Load(const std::string& name) {
    headless::Scenario s;
    headless::ScenarioError error;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the caller goes on with whatever was parsed.
    EXPECT_TRUE(
        headless::ParseScenario(Slurp(SourceDir() / "scenarios" / (name + ".json")), s, error))
        << name << ":" << error.line << ": " << error.message;
    return s;
}

// The options come in as a copy, so the caller's own hold on a sink outlasts the run and has to be
// dropped separately.
std::string RunLog(const headless::Scenario& s, headless::RunOptions options) {
    headless::EnsureGuiApplication();
    std::ostringstream events, errors;
    EXPECT_EQ(headless::RunScenario(s, options, events, errors), 0) << errors.str();
    return events.str();
}

// The log of a run recorded into file (closed when this returns).
std::string RecordedRunLog(const headless::Scenario& s, const fs::path& file) {
    headless::RunOptions options;
    std::string error;
    options.record = recording::RecordingSink::Create(
        file.string(), recording::kDefaultLimitBytes, [] { return std::uint64_t{0}; }, nullptr,
        error);
    EXPECT_TRUE(options.record) << error;
    if (!options.record) return {};
    return RunLog(s, options);
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string lx, ly;
    for (int line = 1;; ++line) {
        const bool mx = static_cast<bool>(std::getline(x, lx));
        const bool my = static_cast<bool>(std::getline(y, ly));
        if (!mx && !my) return "no difference in lines";
        if (!mx || !my || lx != ly) {
            return "line " + std::to_string(line) + "\n  recorded: " + (mx ? lx : "(end)") +
                   "\n  replayed: " + (my ? ly : "(end)");
        }
    }
}

// The same steps with the lever left alone and another shifter's jitter:
// whatever the program sees of the lever can then come only from a replay.
headless::Scenario WithoutLever(headless::Scenario s, bool& leverMoved) {
    using K = headless::Action::Kind;
    leverMoved = false;
    for (auto& a : s.actions) {
        if (a.kind == K::LeverGate || a.kind == K::LeverPoint) {
            // Only the kind changes and the action stays in its place, so the steps keep their
            // number and order.
            a.kind = K::Wait;
            leverMoved = true;
        }
    }
    s.shifter.seed += 1000;
    s.shifter.noise = 3;
    return s;
}

TEST(ReplayedRun, GivesTheEventLogOfTheRunThatWasRecorded) {
    for (const std::string name : {"h8-calibration", "fine-tune-apply", "sequential-calibration"}) {
        SCOPED_TRACE(name);
        testing::TempFolder folder;
        const headless::Scenario scenario = Load(name);
        const std::string recorded = RecordedRunLog(scenario, folder / "run.rec");
        std::string error;

        const std::string file = Slurp(folder / "run.rec");
        EXPECT_EQ(testing::HidRecorderFileFault(file), "");
        auto loaded = std::make_shared<recording::Recording>();
        ASSERT_TRUE(recording::LoadRecording((folder / "run.rec").string(), *loaded, error))
            << error;
        ASSERT_FALSE(loaded->links.empty());

        bool leverMoved = false;
        const headless::Scenario replayed = WithoutLever(scenario, leverMoved);
        headless::RunOptions replayOptions;
        replayOptions.replay = loaded;
        const std::string replayedLog = RunLog(replayed, replayOptions);
        EXPECT_TRUE(replayedLog == recorded) << FirstDifference(recorded, replayedLog);
        // Where the lever moved, the same steps without the recording give
        // another log: the replay is what the equality above rests on.
        if (leverMoved) {
            EXPECT_FALSE(RunLog(replayed, headless::RunOptions{}) == recorded);
        }
    }
}

// The H8 values of the log's first store, or none.
std::optional<std::vector<int>> StoredH8(const std::string& log) {
    static const std::regex stored(R"("stored":\{"h8":\[([0-9,]+)\])");
    std::smatch m;
    if (!std::regex_search(log, m, stored)) return std::nullopt;
    std::vector<int> values;
    std::istringstream in(m[1].str());
    for (std::string v; std::getline(in, v, ',');) values.push_back(std::stoi(v));
    return values;
}

// A user's calibration a minute and more into a link, recorded, sent as a
// bug report: the developer replays the report as it came and sees the
// calibration, from the report's last minute alone.
TEST(ReplayedRun, ABugReportsLastMinuteReplaysTheCalibrationInIt) {
    testing::TempFolder folder;
    headless::Scenario scenario = Load("h8-calibration");
    headless::Action idle;
    idle.kind = headless::Action::Kind::Wait;
    idle.ms = 70000;
    scenario.actions.insert(scenario.actions.begin(), idle);
    const auto original = StoredH8(RecordedRunLog(scenario, folder / "run.rec"));
    ASSERT_TRUE(original) << "the recorded run stores no calibration";
    std::string error;

    const std::string report = (folder / "report.txt").string();
    std::ofstream(report, std::ios::binary)
        << recording::kBugReportTitle << "\n\n== Versions\nkorvex-tool 1.0\n\n"
        << recording::RecordingSectionHeading("run.rec")
        << recording::LastMinuteOfRecording(Slurp(folder / "run.rec")) << "\n== Diagnostic lines\n";
    auto loaded = std::make_shared<recording::Recording>();
    ASSERT_TRUE(recording::LoadRecording(report, *loaded, error)) << error;

    // The replay starts where the minute does, not 50 s of silence later.
    headless::Scenario replayed;
    replayed.shifter = scenario.shifter;
    headless::Action watch = idle;
    watch.ms = 60000;
    replayed.actions = {watch};
    headless::RunOptions replayOptions;
    replayOptions.replay = loaded;
    const auto again = StoredH8(RunLog(replayed, replayOptions));
    ASSERT_TRUE(again) << "the replayed minute stores no calibration";
    ASSERT_EQ(again->size(), original->size());
    for (std::size_t i = 0; i < again->size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((*again)[i], (*original)[i], 3);
    }
    EXPECT_FALSE(StoredH8(RunLog(replayed, headless::RunOptions{})))
        << "a still lever stores nothing: the calibration came from the report";
}

}  // namespace
}  // namespace korvex
