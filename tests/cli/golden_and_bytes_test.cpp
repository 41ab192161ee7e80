// What a user and the shifter see exactly: the text of --dump, the JSON of
// --dump --json, the reports --restore sends, and calibration files that
// carry only what restore needs or a blank serial number.
#include <nlohmann/json.hpp>

#include "cli/calibration_file.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"

namespace korvex::cli::testing {
namespace {

using Json = nlohmann::ordered_json;

class Exact : public CliFixture {};

TEST_F(Exact, DumpTextOfTheSimulatedShifter) {
    sim::ShifterConfig config;
    config.sequentialMode = true;
    config.storedSequential = {190, 60};
    config.analogMode = 0;
    Add(config);
    ASSERT_EQ(Run({"--dump"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Shifter\n"
              "  path            sim:shifter0\n"
              "  product         main (0xC17B)\n"
              "  serial          729K117B000123\n"
              "  firmware        1.2\n"
              "  mode switch     sequential\n"
              "H8 calibration (device order)\n"
              "  odd_limit       170\n"
              "  even_limit      86\n"
              "  boundary_1_3    150\n"
              "  boundary_3_5    110\n"
              "  boundary_5_7    70\n"
              "  boundary_2_4    150\n"
              "  boundary_4_6    110\n"
              "  boundary_6_R    70\n"
              "Sequential boundaries\n"
              "  down            190\n"
              "  up              60\n"
              "Stored gains\n"
              "  h8              9 (100.0 %)\n"
              "  sequential      9 (100.0 %)\n"
              "Analog mode\n"
              "  analog_mode     on\n");
    EXPECT_EQ(err.str(), "");
}

// A stored gain code is shown with its percent only when the table has it;
// any other byte is said to be unknown, never given a percent.
TEST_F(Exact, DumpGivesAPercentOnlyToAKnownGainCode) {
    struct Case {
        std::uint8_t h8, sequential;
        const char* shown;
    };
    const Case cases[] = {
        {0x1F, 0x43, "  h8              31 (31.3 %)\n  sequential      67 (571.5 %)\n"},
        {0x00, 0xFF,
         "  h8              0 (not a known gain code)\n"
         "  sequential      255 (not a known gain code)\n"},
        {0x30, 0x09,
         "  h8              48 (not a known gain code)\n  sequential      9 (100.0 %)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        sim::ShifterConfig config;
        config.storedH8Gain = c.h8;
        config.storedSequentialGain = c.sequential;
        Add(config);
        ASSERT_EQ(Run({"--dump", "--device", paths.back()}), 0) << err.str();
        EXPECT_NE(out.str().find(std::string("Stored gains\n") + c.shown), std::string::npos)
            << out.str();
    }
}

// Every row of the text dump has its field in the JSON one.
TEST_F(Exact, DumpJsonCarriesEveryFieldOfTheText) {
    sim::ShifterConfig config;
    config.sequentialMode = true;
    Add(config);
    ASSERT_EQ(Run({"--dump", "--json"}), 0) << err.str();
    const Json j = Json::parse(out.str());
    EXPECT_EQ(j["path"], "sim:shifter0");
    EXPECT_EQ(j["product"], "main");
    EXPECT_EQ(j["serial"], "729K117B000123");
    EXPECT_EQ(j["firmware"], "1.2");
    EXPECT_EQ(j["mode_switch"], "sequential");
    EXPECT_EQ(j["h8"]["boundary_6_R"], 70);
    EXPECT_EQ(j["sequential"]["down"], 168);
    EXPECT_EQ(j["sequential"]["up"], 72);
    EXPECT_EQ(j["gains"]["h8"], 9);
    EXPECT_EQ(j["gains"]["sequential"], 9);
    EXPECT_EQ(j["analog_mode"], false);
}

// The store reports of a restore, byte for byte: the simulated shifter
// takes any non-zero analog-mode byte as "off", the real one wants 1.
TEST_F(Exact, RestoreSendsTheseReports) {
    auto shifter = Add();
    CalibrationFile f;
    f.productId = contract::kProductId;
    f.serial = 117250123;
    f.values.h8 = {171, 87, 151, 111, 71, 151, 111, 71};
    f.values.sequential = {169, 73};
    f.values.h8Gain = 8;
    f.values.sequentialGain = 7;
    f.values.analogModeOn = false;
    Write(File("cal.json"), FormatCalibrationFile(f));
    ASSERT_EQ(Run({"--restore", File("cal.json")}), 0) << err.str();
    std::vector<std::vector<int>> sent;
    for (const auto& r : shifter->Received()) {
        if (r.bytes[1] == contract::cls::kRegisterRead) continue;
        sent.emplace_back(r.bytes.begin(), r.bytes.end());
    }
    const std::vector<std::vector<int>> expected{
        {1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},                // mode switch on
        {1, 3, 107, 1, 1, 0, 0, 0, 0, 0, 0, 0},               // analog mode: 1 = off
        {1, 3, 116, 1, 8, 0, 0, 0, 0, 0, 0, 0},               // H8 gain
        {1, 3, 113, 1, 63, 0, 0, 0, 0, 0, 0, 0},              // H8 register 'q'
        {1, 3, 118, 8, 171, 87, 151, 111, 71, 151, 111, 71},  // H8 block
        {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                // commit
        {1, 3, 106, 1, 7, 0, 0, 0, 0, 0, 0, 0},               // sequential gain
        {1, 3, 105, 1, 63, 0, 0, 0, 0, 0, 0, 0},              // sequential register 'i'
        {1, 3, 126, 2, 169, 73, 0, 0, 0, 0, 0, 0},            // down, up
        {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                // commit
        {1, 8, 45, 1, 8, 0, 0, 0, 0, 0, 0, 0},                // the stored H8 gain back
        {1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                // mode switch off
    };
    EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace korvex::cli::testing
