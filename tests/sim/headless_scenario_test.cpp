// Scenario files: every field lands in the shifter's configuration or an
// action, and every fault is refused with its line before anything runs.
#include <gtest/gtest.h>

#include <string>

#include "headless/scenario.h"

namespace korvex::headless {
namespace {

using Kind = Action::Kind;

// Feeds literal scenario texts to ParseScenario and checks what it leaves in Scenario or in
// ScenarioError. The shifter object fills a ShifterConfig, and the steps become a flat list of
// actions in which one drag expands into many. The middle tests pin that expansion and the limits
// on action count and total time. The fault table at the end gives one broken text per row with
// the line and a message fragment expected for it.
TEST(HeadlessScenario, MapsEveryShifterFieldOntoTheConfiguration) {
    const char* text = R"({
  "shifter": {
    "product": "main", "serial": 4294967295, "firmware": "3.14", "mode": "sequential",
    "gain": 7,
    "stored": {"h8": [1, 2, 3, 4, 5, 6, 7, 8], "sequential": [200, 50],
               "h8_gain": 11, "sequential_gain": 12, "analog_mode": true},
    "gates": {"1": [190.5, 180], "+": [128, 40]},
    "noise": 0, "report_interval_ms": 4, "seed": 99, "attached": false
  },
  "steps": []
})";
    Scenario s;
    ScenarioError error;
    ASSERT_TRUE(ParseScenario(text, s, error)) << error.line << ": " << error.message;
    const sim::ShifterConfig& c = s.shifter;
    EXPECT_FALSE(c.alternative);
    // The largest unsigned 32-bit value; reading it through a signed 32-bit type would spoil it.
    EXPECT_EQ(c.serial, 4294967295u);
    EXPECT_EQ(c.firmwareMajor, 3);
    // The text is split at the dot and each part read as a whole number, so "3.14" is major 3 and
    // minor 14, not a fraction.
    EXPECT_EQ(c.firmwareMinor, 14);
    EXPECT_TRUE(c.sequentialMode);
    EXPECT_EQ(c.gain, 7);
    EXPECT_EQ(c.storedH8, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(c.storedSequential, (std::array<std::uint8_t, 2>{200, 50}));
    EXPECT_EQ(c.storedH8Gain, 11);
    EXPECT_EQ(c.storedSequentialGain, 12);
    // The stored value is inverted against the JSON field: true becomes 0. Code that takes nonzero
    // for on would read it backwards.
    EXPECT_EQ(c.analogMode, 0);  // on
    // Checked first because at() throws on a missing key, which would end the test without a clear
    // message.
    ASSERT_EQ(c.gates.count("1"), 1u);
    EXPECT_EQ(c.gates.at("1").x, 190.5);
    EXPECT_EQ(c.gates.at("+").y, 40.0);
    EXPECT_EQ(c.noise, 0);
    EXPECT_EQ(c.reportIntervalMs, 4u);
    EXPECT_EQ(c.seed, 99u);
    EXPECT_FALSE(c.attached);
    // An empty list of steps is valid and gives no actions; leaving "steps" out is a fault (see
    // NoSteps below).
    EXPECT_TRUE(s.actions.empty());
}

TEST(HeadlessScenario, AlternativeProductStartsFromItsOwnDefaults) {
    Scenario s;
    ScenarioError error;
    ASSERT_TRUE(ParseScenario(
        R"({"shifter": {"serial": 5, "product": "alternative"}, "steps": []})", s, error))
        << error.message;
    // Compared with the function that supplies the defaults, not with a copied number, so a
    // changed default gain needs no edit here.
    const sim::ShifterConfig expected = sim::AlternativeProductConfig();
    EXPECT_TRUE(s.shifter.alternative);
    EXPECT_EQ(s.shifter.gain, expected.gain);
    // A field written before "product" still counts.
    EXPECT_EQ(s.shifter.serial, 5u);
}

TEST(HeadlessScenario, ReadsEachActionWithItsLine) {
    const char* text = R"({"steps": [
  {"wait": 250},
  {"lever": "R"},
  {"lever": [12.5, 240], "ms": 80},
  {"mode": "sequential"},
  {"unplug": true},
  {"plug": true},
  {"click": 1011},
  {"mouse": "down", "at": [3, 4]},
  {"key": "Escape"},
  {"snapshot": "after-test_2.v1"},
  {"close": true}
]})";
    Scenario s;
    ScenarioError error;
    ASSERT_TRUE(ParseScenario(text, s, error)) << error.line << ": " << error.message;
    ASSERT_EQ(s.actions.size(), 11u);
    const auto& a = s.actions;
    EXPECT_EQ(a[0].kind, Kind::Wait);
    EXPECT_EQ(a[0].ms, 250u);
    EXPECT_EQ(a[0].line, 2);
    EXPECT_EQ(a[1].kind, Kind::LeverGate);
    EXPECT_EQ(a[1].gate, "R");
    // A lever step without "ms" takes the default time, while the next one carries its own 80.
    EXPECT_EQ(a[1].ms, kDefaultLeverMs);
    EXPECT_EQ(a[2].kind, Kind::LeverPoint);
    EXPECT_EQ(a[2].x, 12.5);
    EXPECT_EQ(a[2].y, 240.0);
    EXPECT_EQ(a[2].ms, 80u);
    EXPECT_EQ(a[3].kind, Kind::Mode);
    EXPECT_TRUE(a[3].sequential);
    EXPECT_EQ(a[4].kind, Kind::Unplug);
    EXPECT_EQ(a[5].kind, Kind::Plug);
    EXPECT_EQ(a[6].control, 1011);
    EXPECT_EQ(a[7].kind, Kind::MouseDown);
    EXPECT_EQ(a[7].px, 3);
    EXPECT_EQ(a[7].py, 4);
    EXPECT_EQ(a[8].key, Action::KeyName::Escape);
    EXPECT_EQ(a[9].name, "after-test_2.v1");
    EXPECT_EQ(a[10].kind, Kind::Close);
    EXPECT_EQ(a[10].line, 12);
}

TEST(HeadlessScenario, DragIsAPressMovesEveryTenMillisecondsAndARelease) {
    Scenario s;
    ScenarioError error;
    ASSERT_TRUE(
        ParseScenario(R"({"steps": [{"drag": [[100, 50], [75, 60]], "ms": 25}]})", s, error))
        << error.message;
    // down(100,50), wait 10, move, wait 10, move, wait 5, move(75,60), up(75,60)
    const auto& a = s.actions;
    // 25 ms is cut into slices of 10, 10 and 5. Each slice is a wait followed by a move, so 3 x 2
    // actions plus the press and the release make 8.
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].kind, Kind::MouseDown);
    EXPECT_EQ(a[0].px, 100);
    EXPECT_EQ(a[1].ms, 10u);
    EXPECT_EQ(a[2].kind, Kind::MouseMove);
    EXPECT_EQ(a[2].px, 90);  // 100 - 25 * 10 / 25
    EXPECT_EQ(a[2].py, 54);
    // 20 of 25 ms have passed: x is 100 - 25 * 20 / 25 = 80 and y is 50 + 10 * 20 / 25 = 58.
    EXPECT_EQ(a[4].px, 80);
    EXPECT_EQ(a[4].py, 58);
    // The last wait is the remainder, not a full 10, so the waits add up to the 25 ms asked for.
    EXPECT_EQ(a[5].ms, 5u);
    EXPECT_EQ(a[6].px, 75);
    EXPECT_EQ(a[6].py, 60);
    // The release comes at the point of the last move, with no wait between them.
    EXPECT_EQ(a[7].kind, Kind::MouseUp);
    EXPECT_EQ(a[7].px, 75);

    // Without "ms": the default time; with 0: a press, one move, a release.
    ASSERT_TRUE(ParseScenario(R"({"steps": [{"drag": [[0, 0], [10, 0]]}]})", s, error));
    // Only the waits of a drag carry its time, so their sum has to equal the default however the
    // time is sliced.
    std::uint32_t total = 0;
    for (const auto& x : s.actions) total += x.kind == Kind::Wait ? x.ms : 0;
    EXPECT_EQ(total, kDefaultDragMs);
    ASSERT_TRUE(ParseScenario(R"({"steps": [{"drag": [[0, 0], [10, 0]], "ms": 0}]})", s, error));
    // With 0 ms there is no wait at all. The size also shows that ParseScenario replaces the
    // actions of an earlier call, since s is used again here.
    ASSERT_EQ(s.actions.size(), 3u);
    EXPECT_EQ(s.actions[1].px, 10);
}

// The bounds are checked on the counts the steps will expand into: a
// scenario exactly at a bound is read whole, one more action or millisecond
// is refused at the step that passes it.
TEST(HeadlessScenario, BoundsHoldExactlyAtTheirEdge) {
    // 2 + 2 x 99,999 actions: the whole allowance in one drag.
    const std::string drag = R"({"drag": [[0, 0], [500, 300]], "ms": 999990})";
    Scenario s;
    ScenarioError error;
    ASSERT_TRUE(ParseScenario("{\"steps\": [" + drag + "]}", s, error)) << error.message;
    // 999990 ms in slices of 10 gives the 99,999 pairs of wait and move; the press and the release
    // bring the total to 200,000.
    EXPECT_EQ(s.actions.size(), kMaxActions);
    EXPECT_FALSE(ParseScenario("{\"steps\": [" + drag + ",\n{\"key\": \"Enter\"}]}", s, error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("step 2: the scenario would make more than"), std::string::npos)
        << error.message;

    // 43200000 ms is 12 hours, so the wait and the lever move together reach exactly 24 hours,
    // 86,400,000 ms. The lever's travel time counts just as a wait does.
    const std::string day = R"({"wait": 43200000}, {"lever": "1", "ms": 43200000})";
    ASSERT_TRUE(ParseScenario("{\"steps\": [" + day + "]}", s, error)) << error.message;
    // One millisecond more, this time from a drag, gives 86,400,001 and is refused; the drag's few
    // actions are far from the other bound.
    EXPECT_FALSE(ParseScenario(
        "{\"steps\": [" + day + ",\n{\"drag\": [[0, 0], [1, 1]], \"ms\": 1}]}", s, error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("step 3: the scenario would take more than 24 hours"),
              std::string::npos)
        << error.message;
}

// One broken scenario. The line counts from 1 within text, so it depends on where a row puts its
// line breaks.
struct FaultCase {
    const char* name;
    const char* text;
    int line;
    const char* message;  // a part of the message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class HeadlessScenarioFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HeadlessScenarioFault, IsRefusedWithItsLineAndField) {
    const FaultCase& c = GetParam();
    Scenario s;
    ScenarioError error;
    // Stops the case when the text is accepted, since the error fields say something only after a
    // refusal.
    ASSERT_FALSE(ParseScenario(c.text, s, error));
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessScenarioFault,
    ::testing::Values(
        FaultCase{"Syntax", "{\"steps\": [\n{\"wait\": 1}\n{\"wait\": 2}]}", 3, "syntax error"},
        FaultCase{"NotAnObject", "[]", 1, "expected an object"},
        FaultCase{"NoSteps", "{\"shifter\": {}}", 1, "missing field \"steps\""},
        FaultCase{"UnknownTopField", "{\"steps\": [],\n \"options\": {}}", 2,
                  "unknown field \"options\""},
        FaultCase{"UnknownShifterField",
                  "{\"shifter\": {\n\"mode\": \"h8\",\n\"colour\": 1},\n"
                  "\"steps\": []}",
                  3, "unknown field \"colour\" in \"shifter\""},
        FaultCase{"UnknownStoredField", "{\"shifter\": {\"stored\": {\"h9\": []}}, \"steps\": []}",
                  1, "unknown field \"h9\" in \"shifter.stored\""},
        FaultCase{"StoredValueTooBig",
                  "{\"shifter\": {\"stored\": {\"h8\": [1,2,3,4,5,6,7,256]}}, \"steps\": []}", 1,
                  "\"shifter.stored.h8\""},
        FaultCase{"StoredListTooShort",
                  "{\"shifter\": {\"stored\": {\"sequential\": [1]}}, \"steps\": []}", 1,
                  "a list of 2"},
        FaultCase{"NegativeSerial", "{\"shifter\": {\"serial\": -1}, \"steps\": []}", 1,
                  "\"shifter.serial\""},
        FaultCase{"FractionalGain", "{\"shifter\": {\"gain\": 2.5}, \"steps\": []}", 1,
                  "\"shifter.gain\": expected a whole number"},
        FaultCase{"FirmwareWithoutDot", "{\"shifter\": {\"firmware\": \"12\"}, \"steps\": []}", 1,
                  "\"shifter.firmware\""},
        FaultCase{"FirmwarePartTooBig", "{\"shifter\": {\"firmware\": \"1.256\"}, \"steps\": []}",
                  1, "\"shifter.firmware\""},
        FaultCase{"BadProduct", "{\"shifter\": {\"product\": \"pro\"}, \"steps\": []}", 1,
                  "\"main\" or \"alternative\""},
        FaultCase{"UnknownGate", "{\"shifter\": {\"gates\": {\n\"8\": [1, 2]}}, \"steps\": []}", 2,
                  "unknown gate \"8\""},
        FaultCase{"GateOutOfRange", "{\"shifter\": {\"gates\": {\"1\": [1, 300]}}, \"steps\": []}",
                  1, "\"shifter.gates.1\""},
        FaultCase{"ZeroReportInterval", "{\"shifter\": {\"report_interval_ms\": 0}, \"steps\": []}",
                  1, "report_interval_ms"},
        FaultCase{"ZeroReportRate", "{\"shifter\": {\"report_rate_hz\": 0}, \"steps\": []}", 1,
                  "\"shifter.report_rate_hz\""},
        FaultCase{"ReportRatePastAThousand",
                  "{\"shifter\": {\"report_rate_hz\": 1001}, \"steps\": []}", 1,
                  "\"shifter.report_rate_hz\""},
        FaultCase{"ReportRateAndInterval",
                  "{\"shifter\": {\"report_rate_hz\": 500,\n \"report_interval_ms\": 2}, "
                  "\"steps\": []}",
                  2, "cannot go together"},
        FaultCase{"UnknownAction", "{\"steps\": [\n{\"wait\": 1},\n{\"jump\": 3}]}", 3,
                  "step 2: unknown action \"jump\""},
        FaultCase{"TwoActions", "{\"steps\": [{\"wait\": 1,\n \"close\": true}]}", 2,
                  "two actions"},
        FaultCase{"UnknownStepField", "{\"steps\": [{\"lever\": \"3\",\n \"speed\": 2}]}", 2,
                  "unknown field \"speed\" in step 1"},
        FaultCase{"MsOnAWait", "{\"steps\": [{\"wait\": 1, \"ms\": 2}]}", 1,
                  "unknown field \"ms\""},
        FaultCase{"NegativeWait", "{\"steps\": [{\"wait\": -5}]}", 1, "\"wait\" of step 1"},
        FaultCase{"BadLeverGate", "{\"steps\": [{\"lever\": \"9\"}]}", 1, "a gate"},
        FaultCase{"LeverMsTooLong", "{\"steps\": [{\"lever\": \"1\", \"ms\": 1e12}]}", 1,
                  "\"ms\" of step 1"},
        FaultCase{"ClickOnALabel", "{\"steps\": [{\"click\": 1001}]}", 1, "a button id"},
        FaultCase{"MouseWithoutAt", "{\"steps\": [{\"mouse\": \"move\"}]}", 1, "\"at\""},
        FaultCase{"MouseNegative", "{\"steps\": [{\"mouse\": \"up\", \"at\": [-1, 0]}]}", 1,
                  "\"at\" of step 1"},
        FaultCase{"UnknownKey", "{\"steps\": [{\"key\": \"Tab\"}]}", 1, "\"Enter\" or \"Escape\""},
        FaultCase{"PlugFalse", "{\"steps\": [{\"plug\": false}]}", 1, "expected true"},
        FaultCase{"SnapshotPath", "{\"steps\": [{\"snapshot\": \"../x\"}]}", 1, "a file name"},
        FaultCase{"SnapshotHidden", "{\"steps\": [{\"snapshot\": \".x\"}]}", 1, "a file name"},
        FaultCase{"StepAfterClose", "{\"steps\": [{\"close\": true},\n{\"wait\": 5}]}", 2,
                  "step 2 comes after \"close\""},
        FaultCase{"StepNotAnObject", "{\"steps\": [\n3]}", 2, "step 1: expected an object"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::headless
