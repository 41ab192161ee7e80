// Live gain: what the intensity commands and the mode switch do to the gain
// byte and to the reported position.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulated_shifter/gain_scale.h"
#include "tests/sim/sim_shifter_support.h"

namespace korvex::sim::testing {
namespace {

class GainTest : public ShifterTest {
protected:
    // Puts the lever on a gate at once and returns the next status report.
    Bytes StatusAt(const std::string& gate) {
        EXPECT_TRUE(shifter->MoveLeverToGate(gate, 0));
        return NextStatus();
    }
};

struct ScaleCase {
    std::uint8_t code;
    const char* gate;
    std::uint8_t x, y;
};

TEST_F(GainTest, IntensitySetScalesThePositionAroundTheCentre) {
    // Gate "1" sits at (200, 190), "R" at (56, 40).
    const ScaleCase cases[] = {
        {0x09, "1", 200, 190},  // 100 %
        {0x13, "1", 164, 159},  // 50 %: 128 + 72 / 2, 128 + 62 / 2
        {0x13, "R", 92, 84},
        {0x1F, "R", 105, 100},  // 31.3 %: 128 - 72 x 0.313 = 105.46, 128 - 88 x 0.313 = 100.46
        {0x0A, "1", 193, 184},  // 90.8 %: 193.376, 184.296
        {0x43, "1", 255, 255},  // 571.5 % saturates at the ends
        {0x43, "R", 0, 0},
        {0x43, "N", 128, 54},  // X on the centre stays; 128 - 13 x 5.715 = 53.705
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(c.code) << " gate " << c.gate);
        Make();
        Send(Out({8, 0x2D, 1, c.code}));
        EXPECT_EQ(shifter->CurrentGain(), c.code);
        const Bytes s = StatusAt(c.gate);
        EXPECT_EQ(s[3], c.x);
        EXPECT_EQ(s[4], c.y);
        EXPECT_EQ(s[11], c.code);
    }
}

TEST_F(GainTest, FurtherPointsCarryTheRawPosition) {
    Make();
    Send(Out({8, 0x2D, 1, 0x43}));
    const Bytes s = StatusAt("1");
    EXPECT_EQ(s[3], 255);
    for (int i : {5, 7, 9}) EXPECT_EQ(s[i], 200);
    for (int i : {6, 8, 10}) EXPECT_EQ(s[i], 190);
}

TEST_F(GainTest, MalformedOrUnknownIntensityLeavesTheGain) {
    const Bytes reports[] = {
        Out({8, 0x2D, 1, 0x20}),                           // not a gain code of the firmware
        Out({8, 0x2D, 1, 0x00}), Out({8, 0x2C, 1, 0x43}),  // wrong register
        Out({8, 0x2D, 2, 0x43}), Bytes{1, 8, 0x2D, 1},     // the code byte is missing
        Out({12, 0x43, 0x43}),                             // dual set: the alternative product only
    };
    for (const auto& r : reports) {
        Make();
        Send(r);
        EXPECT_EQ(shifter->CurrentGain(), 9);
        EXPECT_EQ(StatusAt("1")[3], 200);
    }
}

TEST_F(GainTest, ModeSwitchOffRestoresTheStoredGainOfTheCurrentMode) {
    ShifterConfig config = QuietConfig();
    config.storedH8Gain = 0x0B;
    config.storedSequentialGain = 0x0D;
    for (bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "H8");
        Make(config);
        shifter->SetSequentialMode(sequential);
        Send(Out({10, 1}));
        EXPECT_TRUE(shifter->ModeSwitchOn());
        Send(Out({8, 0x2D, 1, 0x43}));
        EXPECT_EQ(shifter->CurrentGain(), 0x43);
        Send(Out({10, 0}));
        EXPECT_FALSE(shifter->ModeSwitchOn());
        EXPECT_EQ(shifter->CurrentGain(), sequential ? 0x0D : 0x0B);
    }
}

TEST_F(GainTest, AlternativeProductTakesPlainValuesPerMode) {
    ShifterConfig config = AlternativeProductConfig();
    config.noise = 0;
    Make(config);
    EXPECT_EQ(shifter->CurrentGain(), 64);
    EXPECT_EQ(StatusAt("1")[3], 200);  // 64 = 100 %

    Send(Out({12, 96, 32}));  // sequential 150 %, H8 50 %
    Bytes s = StatusAt("1");
    EXPECT_EQ(s[11], 32);
    EXPECT_EQ(s[3], 164);
    shifter->SetSequentialMode(true);
    s = StatusAt("-");  // (128, 200) at 150 %: 128 + 108 = 236
    EXPECT_EQ(s[11], 96);
    EXPECT_EQ(s[4], 236);

    // The program's default saturates a normal travel.
    Send(Out({12, 254, 254}));
    EXPECT_EQ(StatusAt("-")[4], 255);
    EXPECT_EQ(StatusAt("+")[4], 0);

    // The plain intensity set (the stored-gain restore) sets the current mode.
    Send(Out({8, 0x2D, 1, 70}));
    EXPECT_EQ(shifter->CurrentGain(), 70);
    shifter->SetSequentialMode(false);
    EXPECT_EQ(shifter->CurrentGain(), 254);

    Send(Out({10, 0}));  // both modes back to their stored values
    EXPECT_EQ(shifter->CurrentGain(), 64);
    shifter->SetSequentialMode(true);
    EXPECT_EQ(shifter->CurrentGain(), 64);
}

// The table the reports scale from gives what ScaleAxis gives, at every
// gain of both products, for whole positions (from the table), fractions
// and positions off the axis (computed), with the gain changing between
// reports and coming back, so a table kept from another gain shows.
TEST(AxisScaling, SameAsScaleAxisAtEveryGain) {
    std::vector<double> percents;
    for (int v = 0; v < 256; ++v) {
        if (const auto p = MainGainPercent(static_cast<std::uint8_t>(v))) percents.push_back(*p);
        percents.push_back(AlternativeGainPercent(static_cast<std::uint8_t>(v)));
    }
    const double positions[] = {0.0,     1.0,  127.0, 128.0, 200.0, 255.0, 0.5,  127.5,
                                254.999, -0.0, -1.0,  -3.5,  255.5, 256.0, 300.0};
    AxisScaling scaling;
    for (std::size_t i = 0; i < percents.size(); ++i) {
        // This gain, the one before it again, then this one again.
        for (const double percent : {percents[i], percents[i > 0 ? i - 1 : 0], percents[i]}) {
            for (const double p : positions) {
                ASSERT_EQ(scaling.Scale(p, percent), ScaleAxis(p, percent))
                    << p << " at " << percent << " %";
            }
        }
    }
    for (const double p : positions) EXPECT_EQ(RoundPosition(p), std::lround(p)) << p;
}

}  // namespace
}  // namespace korvex::sim::testing
