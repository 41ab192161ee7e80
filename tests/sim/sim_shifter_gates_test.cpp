// Gate bits: the stored calibration read on the reported position.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "link/gain_table.h"
#include "simulated_shifter/gate_rule.h"
#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

struct GateCase {
    std::string gate;
    bool sequential;
    std::uint16_t buttons;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.gate; }

class DefaultGateTest : public ShifterTest, public ::testing::WithParamInterface<GateCase> {};

// Every default gate centre engages its own gate at 100 %, jitter and all.
TEST_P(DefaultGateTest, CentreEngagesItsGate) {
    const GateCase& c = GetParam();
    ShifterConfig config;  // default noise
    config.sequentialMode = c.sequential;
    Make(config);
    ASSERT_TRUE(shifter->MoveLeverToGate(c.gate, 0));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Buttons(NextStatus()), c.buttons) << "report " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Centres, DefaultGateTest,
    ::testing::Values(GateCase{"1", false, 1 << 0}, GateCase{"2", false, 1 << 1},
                      GateCase{"3", false, 1 << 2}, GateCase{"4", false, 1 << 3},
                      GateCase{"5", false, 1 << 4}, GateCase{"6", false, 1 << 5},
                      GateCase{"7", false, 1 << 6}, GateCase{"R", false, 1 << 7},
                      GateCase{"N", false, 0}, GateCase{"-", true, 0x400 | 1 << 8},
                      GateCase{"+", true, 0x400 | 1 << 9}, GateCase{"N", true, 0x400}),
    [](const auto& p) {
        const std::string& g = p.param.gate;
        const std::string name = g == "-" ? "Minus" : g == "+" ? "Plus" : "Gate" + g;
        return name + (p.param.sequential ? "Seq" : "H8");
    });

// Region edges: the limits belong to their rows, boundaries to the lower gear.
TEST(GateRuleTest, EdgesOfTheRegions) {
    const std::array<std::uint8_t, 8> h8{170, 86, 150, 110, 70, 150, 110, 70};
    const std::array<std::uint8_t, 2> seq{168, 72};
    struct Edge {
        int x, y;
        bool sequential;
        std::uint16_t buttons;
    };
    const Edge edges[] = {
        {86, 200, false, 1 << 1},                              // on the even limit: even row
        {87, 200, false, 0},                                   // just past it: neutral
        {169, 200, false, 0},      {170, 200, false, 1 << 0},  // on the odd limit: odd row
        {170, 149, false, 1 << 2},                             // 1-3 boundary
        {170, 150, false, 1 << 0}, {170, 69, false, 1 << 6},  {170, 70, false, 1 << 4},
        {0, 0, false, 1 << 7},     {255, 255, false, 1 << 0}, {86, 109, false, 1 << 5},
        {86, 110, false, 1 << 3},  {128, 168, true, 0x400},  // on the down boundary: not yet minus
        {128, 169, true, 0x500},   {128, 72, true, 0x400},    {128, 71, true, 0x600},
        {0, 0, true, 0x600},  // X plays no part in sequential mode
    };
    for (const auto& e : edges) {
        EXPECT_EQ(GateButtons(e.x, e.y, h8, seq, e.sequential), e.buttons)
            << e.x << "," << e.y << (e.sequential ? " seq" : " H8");
    }
    // Overlapping limits: the even row is looked at first.
    const std::array<std::uint8_t, 8> overlap{100, 150, 150, 110, 70, 150, 110, 70};
    EXPECT_EQ(GateButtons(120, 200, overlap, seq, false), 1 << 1);
}

TEST_F(ShifterTest, GateBitsFollowACommittedCalibration) {
    Make();
    ASSERT_TRUE(shifter->MoveLeverToGate("3", 0));  // (200, 140)
    EXPECT_EQ(Buttons(NextStatus()), 1 << 2);
    // Move 1-3 above the lever: the same position is now gear 1, but only
    // once committed.
    Send(Out({3, 0x76, 8, 170, 86, 130, 110, 70, 150, 110, 70}));
    EXPECT_EQ(Buttons(NextStatus()), 1 << 2);
    Send(Out({11}));
    EXPECT_EQ(Buttons(NextStatus()), 1 << 0);
}

TEST_F(ShifterTest, GateBitsReadTheReportedNotTheRawPosition) {
    Make();
    Send(Out({8, 0x2D, 1, 0x13}));  // 50 %: gate "1" reports X 164, short of the odd limit
    ASSERT_TRUE(shifter->MoveLeverToGate("1", 0));
    const Bytes s = NextStatus();
    EXPECT_EQ(s[3], 164);
    EXPECT_EQ(Buttons(s), 0);
}

TEST_F(ShifterTest, ConfigGatesOverrideDefaultsByName) {
    ShifterConfig config = QuietConfig();
    config.gates["3"] = {210, 130};
    config.gates["N"] = {120, 120};
    Make(config);
    EXPECT_EQ(shifter->GatePosition("3")->x, 210);
    EXPECT_EQ(shifter->GatePosition("5")->y, 90);  // default kept
    EXPECT_FALSE(shifter->GatePosition("8"));
    // The lever starts in neutral.
    EXPECT_EQ(shifter->LeverPosition().x, 120);
    ASSERT_TRUE(shifter->MoveLeverToGate("3", 0));
    const Bytes s = NextStatus();
    EXPECT_EQ(s[3], 210);
    EXPECT_EQ(s[4], 130);
    EXPECT_EQ(Buttons(s), 1 << 2);
}

TEST_F(ShifterTest, ModeSwitchSetsBitTenOnly) {
    Make();
    ASSERT_TRUE(shifter->MoveLeverToGate("N", 0));
    EXPECT_EQ(Buttons(NextStatus()), 0);
    shifter->SetSequentialMode(true);
    EXPECT_TRUE(shifter->SequentialMode());
    EXPECT_EQ(Buttons(NextStatus()), 0x400);
}

// The "-" and "+" tiles light from these bits: a sequential lever left alone
// engages neither, at any gain, whether it starts in sequential mode or the
// switch is flipped while it rests.
TEST_F(ShifterTest, SequentialLeverAtRestEngagesNeitherEnd) {
    for (const bool flipped : {false, true}) {
        ShifterConfig config = QuietConfig();
        config.sequentialMode = !flipped;
        Make(config);
        if (flipped) shifter->SetSequentialMode(true);
        for (const GainRow& row : kGainTable) {
            Send(Out({8, 0x2D, 1, row.code}));
            EXPECT_EQ(Buttons(NextStatus()), 0x400)
                << row.percent << " %" << (flipped ? ", flipped" : "");
        }
        // Back to the rest position after a push, too.
        ASSERT_TRUE(shifter->MoveLeverToGate("+", 0));
        EXPECT_EQ(Buttons(NextStatus()), 0x400 | 1 << 9);
        ASSERT_TRUE(shifter->MoveLeverToGate("N", 0));
        EXPECT_EQ(Buttons(NextStatus()), 0x400);
    }
}

}  // namespace
}  // namespace korvex::sim::testing
