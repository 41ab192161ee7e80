// The states the shifter fixture builds are the ones the program reaches:
// each product and mode, each step, by detection, replies and clicks alone.
#include "support/shifter_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "link/calibration_order.h"
#include "link/serial_text.h"

namespace korvex::testing {
namespace {

struct BuiltCase {
    const char* name;
    bool alternative;
    bool sequential;
    Step step;
    std::uint8_t h8Step;   // the step word's H8 byte afterwards
    std::uint8_t seqStep;  // and its sequential byte
};
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.name; }

class Built : public ShifterFixture, public ::testing::WithParamInterface<BuiltCase> {};

constexpr std::array<std::uint8_t, 8> kHeld{180, 80, 160, 120, 60, 140, 100, 50};
constexpr std::array<std::uint8_t, 2> kHeldSeq{170, 70};

TEST_P(Built, ReachesTheStepWithTheShiftersValues) {
    const BuiltCase& c = GetParam();
    auto& b =
        Shifter().Calibrated(kHeld).CalibratedSequential(kHeldSeq).Firmware(2, 7).InStep(c.step);
    if (c.alternative) b.Alternative();
    if (c.sequential) b.Sequential();
    b.Build();
    const auto& d = State();

    EXPECT_TRUE(d.LinkOpen());
    EXPECT_EQ(&d.Product(), c.alternative ? &kAlternativeProduct : &kMainProduct);
    EXPECT_EQ(d.Shifter().FirmwareVersion(), 0x0207);
    // A mode change clears the whole step word, its serial byte too.
    EXPECT_EQ(d.SerialByte(), c.sequential ? SERIAL_STATE_NONE : SERIAL_STATE_PRESENT);
    EXPECT_EQ(controls.GetText(res::id::kSerialEdit), SerialText(117250123));
    EXPECT_TRUE(d.StoredGainKnown(false));
    EXPECT_TRUE(d.StoredGainKnown(true));
    EXPECT_EQ(d.H8Step(), c.h8Step);
    EXPECT_EQ(d.SeqStep(), c.seqStep);
    const bool taken = c.step == Step::Test || c.step == Step::FineTune;
    if (c.sequential) {
        EXPECT_EQ(d.Values().SeqBound(),
                  taken ? (std::array<int, 2>{170, 70}) : (std::array<int, 2>{}));
    } else {
        std::array<int, 8> held{};
        for (std::size_t i = 0; i < held.size(); ++i) held[i] = kHeld[i];
        EXPECT_EQ(d.Values().Tune(), taken ? TuneFromDevice(held) : (std::array<int, 8>{}));
    }
    // Nothing of the build is left for the test to see.
    EXPECT_TRUE(TakeOutput().empty());
    EXPECT_TRUE(diag.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, Built,
    ::testing::Values(
        // The panel's display calls find the H8 calibration step before any
        // lever report.
        BuiltCase{"MainLinked", false, false, Step::Linked, STEP_H8_CALIBRATION, STEP_NONE},
        BuiltCase{"MainH8Calibration", false, false, Step::Calibration, STEP_H8_CALIBRATION,
                  STEP_NONE},
        BuiltCase{"MainH8Test", false, false, Step::Test, STEP_H8_TEST, STEP_NONE},
        BuiltCase{"MainH8FineTune", false, false, Step::FineTune, STEP_H8_FINE_TUNE, STEP_NONE},
        BuiltCase{"MainSeqCalibration", false, true, Step::Calibration, STEP_NONE,
                  STEP_SEQ_CALIBRATION},
        BuiltCase{"MainSeqTest", false, true, Step::Test, STEP_NONE, STEP_SEQ_TEST},
        BuiltCase{"MainSeqFineTune", false, true, Step::FineTune, STEP_NONE, STEP_SEQ_FINE_TUNE},
        BuiltCase{"AlternativeH8Test", true, false, Step::Test, STEP_H8_TEST, STEP_NONE},
        BuiltCase{"AlternativeSeqFineTune", true, true, Step::FineTune, STEP_NONE,
                  STEP_SEQ_FINE_TUNE}),
    [](const auto& p) { return std::string(p.param.name); });

class FixtureEvents : public ShifterFixture {};

// A blank serial number holds the steps where they are: the panel stays
// blank and Skip takes the dialog nowhere.
TEST_F(FixtureEvents, ABlankSerialHoldsTheStep) {
    const auto& d = Shifter().Serial(0).InStep(Step::Test).Build();
    EXPECT_EQ(d.SerialByte(), SERIAL_STATE_BLANK);
    EXPECT_EQ(d.H8Step(), STEP_H8_CALIBRATION);
    EXPECT_FALSE(controls.IsVisible(res::id::kAdjust));
}

// The gate test passed gate by gate, as the user goes through them.
TEST_F(FixtureEvents, GoingThroughTheGatesPassesTheTest) {
    Shifter().InStep(Step::Test).Build();
    for (int gate = 0; gate < 8; ++gate) Gates({gate, gate});
    EXPECT_EQ(State().H8Step(), STEP_H8_FINE_TUNE);
}

// Pulled out, the link closes and detection starts again.
TEST_F(FixtureEvents, UnplugClosesTheLink) {
    Shifter().InStep(Step::Test).Build();
    Unplug();
    EXPECT_FALSE(State().LinkOpen());
    EXPECT_EQ(State().H8Step(), STEP_NONE);
}

}  // namespace
}  // namespace korvex::testing
