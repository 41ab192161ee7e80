// H8 calibration sampling: which fitted sets count, averaging, restarts and
// completion.
#include <gtest/gtest.h>

#include <vector>

#include "calibration/h8_sampling_rules.h"
#include "display_fixture.h"
#include "link/calibration_order.h"

namespace korvex::testing {
namespace {

using sampling::TuneSet;

// Tune order: even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3.
constexpr TuneSet kFit{80, 170, 60, 120, 180, 70, 130, 190};

// Eight zones in a row, from (30, 100) to (240, 100). Neighbours are 30 apart, clear of the 25
// that Acceptable() asks for, so a test using them unchanged is decided by the fitted values.
std::array<GEAR_ZONE, 8> PlacedZones() {
    std::array<GEAR_ZONE, 8> zones{};
    for (int i = 0; i < 8; ++i) {
        zones[i].nX = 30 + 30 * i;
        zones[i].nY = 100;
    }
    return zones;
}

// The eight values in kFit all differ, so two entries swapped in either conversion cannot cancel
// out or go unseen.
TEST(SamplingRules, DeviceAndTuneOrdersRoundTrip) {
    const auto device = DeviceFromTune(kFit);
    // odd, even, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R
    EXPECT_EQ(device, (sampling::DeviceSet{170, 80, 190, 130, 70, 180, 120, 60}));
    EXPECT_EQ(TuneFromDevice(device), kFit);
}

TEST(SamplingRules, ChangeNeedsTenOnALimitOrFiveOnABoundary) {
    struct Case {
        int index, delta;
        bool differs;
    };
    // Indexes 0 and 1 are the limits and 2 to 7 the boundaries. Each pair of rows sits on both
    // sides of its threshold, in one direction of change.
    const Case cases[] = {{0, 9, false}, {0, 10, true}, {1, -9, false}, {1, -10, true},
                          {2, 4, false}, {2, 5, true},  {7, -4, false}, {7, -5, true}};
    const auto calib = DeviceFromTune(kFit);
    EXPECT_FALSE(sampling::Differs(kFit, calib));
    for (const Case& c : cases) {
        TuneSet fit = kFit;
        fit[c.index] += c.delta;
        EXPECT_EQ(sampling::Differs(fit, calib), c.differs) << c.index << " by " << c.delta;
    }
    TuneSet small = kFit;
    small[0] += 9;
    small[1] -= 9;
    // All eight values now sit just under their own threshold, odd indexes up by 4 and even ones
    // down by 4. The set must still count as unchanged, so small deviations are not added
    // together.
    for (int i = 2; i < 8; ++i) small[i] += (i % 2 ? 4 : -4);
    EXPECT_FALSE(sampling::Differs(small, calib));
}

TEST(SamplingRules, AcceptanceLimits) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> fitChanges;  // index, value
        int zone = -1, zoneX = 0, zoneY = 0;          // one zone moved
        bool allZonesEmpty = false;
        bool accepted = true;
    };
    // Some rows change a second value so that one rule alone decides. Index 2 at 101 is 19 below
    // index 3 (120) but also 31 above index 5 (70), which would break the facing rule, so index 5
    // goes to 100. Index 3 at 150 does the same for index 6. In the zone rows, (47, 118) is 17 and
    // 18 from zone 0, a distance of 24.76, while (45, 120) is 15 and 20 away, exactly 25.
    const Case cases[] = {
        {"base", {}},
        {"limits_19_apart", {{1, 99}}, -1, 0, 0, false, false},
        {"limits_20_apart", {{1, 100}}},
        {"lower_neighbours_19_apart", {{2, 101}, {5, 100}}, -1, 0, 0, false, false},
        {"lower_neighbours_20_apart", {{2, 100}, {5, 100}}},
        {"upper_neighbours_19_apart", {{6, 171}, {3, 150}}, -1, 0, 0, false, false},
        {"upper_neighbours_20_apart", {{6, 170}, {3, 150}}},
        {"facing_30_apart", {{5, 90}}},
        {"facing_31_apart", {{5, 91}}, -1, 0, 0, false, false},
        {"facing_1_3_to_2_4_31_apart", {{7, 211}}, -1, 0, 0, false, false},
        {"zones_24_76_apart", {}, 1, 47, 118, false, false},
        {"zones_25_apart", {}, 1, 45, 120},
        {"all_zones_unplaced", {}, -1, 0, 0, true, false},
        {"one_zone_at_origin", {}, 7, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        TuneSet fit = kFit;
        for (auto [index, value] : c.fitChanges) fit[index] = value;
        auto zones = PlacedZones();
        // A zone index of -1 leaves the row of zones as placed. A single zone at the origin is
        // still far from the others and passes.
        if (c.zone >= 0) zones[c.zone] = GEAR_ZONE{.nX = c.zoneX, .nY = c.zoneY};
        if (c.allZonesEmpty) zones = {};
        EXPECT_EQ(sampling::Acceptable(fit, zones), c.accepted) << c.name;
    }
    // Two unplaced zones together can never be 25 apart.
    auto zones = PlacedZones();
    zones[6] = GEAR_ZONE{};
    zones[7] = GEAR_ZONE{};
    EXPECT_FALSE(sampling::Acceptable(kFit, zones));
}

class Sampling : public DisplayFixture {
protected:
    // Gives the dialog well-spaced zones and leaves its fitted set as it was; Offer() replaces
    // that set later.
    CZentraGearShiftDlg& Start() {
        auto& d = Linked();
        d.Zones().Set(PlacedZones(), d.Zones().Fitted());
        Advance(10000);
        return d;
    }
    // One display call's sampling 40 ms after the last, on this fitted set.
    void Offer(const TuneSet& fit, std::uint32_t after = 40) {
        // The clock moves first because the sampling call stamps an accepted set with the current
        // time. The zones are written back unchanged, so a test that has moved some keeps them
        // moved.
        Advance(after);
        dlg->Zones().Set(dlg->Zones().Zones(), fit);
        dlg->SampleH8Calibration();
    }
    static TuneSet WithOdd(int odd) {
        TuneSet f = kFit;
        f[1] = odd;
        return f;
    }
    // Offers sets that each differ enough from the running average and agree.
    void TakeSamples(int n) {
        // Each value must be at least 10 from the current average to count as a change, yet close
        // enough not to restart. The average is back at 200 after the third, fifth and seventh
        // set: (200 + 215 + 185) / 3 = 200. The table has eight entries, so n must not exceed 8.
        static const int kOdd[] = {200, 215, 185, 215, 185, 215, 185, 215};
        for (int i = 0; i < n; ++i) Offer(WithOdd(kOdd[i]));
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(dlg->Sampler().Samples(), n);
    }
    // Takes the output away as it looks, so a second call reports just what was sent since the
    // first.
    bool Stored() { return !TakeOutput().empty(); }
};

TEST_F(Sampling, FirstAcceptedSetBecomesSampleAndValues) {
    auto& d = Start();
    Offer(kFit);
    EXPECT_EQ(d.Sampler().Samples(), 1);
    EXPECT_EQ(d.Sampler().Updates(), 1);
    EXPECT_EQ(d.Values().Calib(), DeviceFromTune(kFit));
    EXPECT_EQ(d.Values().Tune(), kFit);
    EXPECT_EQ(d.Sampler().SampleLimits(0), (std::array<int, 2>{80, 170}));
    EXPECT_EQ(d.Sampler().SampleBounds(0), (std::array<int, 6>{60, 120, 180, 70, 130, 190}));
    EXPECT_EQ(d.Sampler().LastTaken(), clock.TimeGetTime());
    EXPECT_FALSE(Stored());
}

struct DisagreeCase {
    int fourthEven;
    int samplesAfter;
    int evenAfter;  // m_nTune[0]
};

class Disagreement : public Sampling, public ::testing::WithParamInterface<DisagreeCase> {};

TEST_P(Disagreement, MoreThan30FromTheAverageRestartsWithTheNewSet) {
    const DisagreeCase c = GetParam();
    auto& d = Start();
    // The odd limit moves by 12 or more against the average so that all three sets are sampled,
    // and averages 200. The even limit stays at 100, which leaves it alone to decide about the
    // fourth set.
    for (int odd : {200, 212, 188}) {
        TuneSet f = WithOdd(odd);
        f[0] = 100;
        Offer(f);
    }
    ASSERT_EQ(d.Sampler().Samples(), 3);
    TuneSet fourth = WithOdd(200);
    fourth[0] = c.fourthEven;
    Offer(fourth);
    EXPECT_EQ(d.Sampler().Samples(), c.samplesAfter);
    EXPECT_EQ(d.Values().Tune()[0], c.evenAfter);
    EXPECT_EQ(d.Values().Calib()[1], c.evenAfter);  // even limit in device order
    // A restart counts as an update too, so both cases reach 4 although their sample counts
    // differ.
    EXPECT_EQ(d.Sampler().Updates(), 4);
    if (c.samplesAfter == 1) {
        EXPECT_EQ(d.Values().Tune(), fourth);
        EXPECT_EQ(d.Sampler().SampleLimits(0), (std::array<int, 2>{c.fourthEven, 200}));
    }
}

// The average includes the fourth set: (3 * 100 + 140) / 4 = 110, which is 30 from 140 and still
// agrees. With 141 the whole-number average is again 110, now 31 away, so sampling starts over
// from that set.
INSTANTIATE_TEST_SUITE_P(Boundary, Disagreement,
                         ::testing::Values(DisagreeCase{140, 4, 110}, DisagreeCase{141, 1, 141}));

struct QuietCase {
    int samples;
    std::uint32_t quietMs;
    bool complete;
};

class QuietCompletion : public Sampling, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietCompletion, OneSecondFromFourSamplesThreeSecondsFromOne) {
    const QuietCase c = GetParam();
    auto& d = Start();
    TakeSamples(c.samples);
    const auto values = d.Values().Calib();
    TakeOutput();
    // Sets too close to the current ones are no change and keep the clock
    // running from the last accepted one.
    TuneSet near = d.Values().Tune();
    // 9 on a limit and 4 on a boundary are the largest shifts that still count as no change.
    near[0] += 9;
    near[2] += 4;
    Offer(near, c.quietMs / 2);
    // The two waits add up to quietMs even when it is odd: 1001 splits into 500 and 501.
    Offer(near, c.quietMs - c.quietMs / 2);
    // Completion by quiet time lifts the count straight to 8 and leaves the values as they were.
    EXPECT_EQ(d.Sampler().Samples(), c.complete ? 8 : c.samples);
    EXPECT_EQ(Stored(), c.complete);
    EXPECT_EQ(d.Values().Calib(), values);
    if (c.complete) {
        Offer(near);
        EXPECT_FALSE(Stored());  // stored once
    }
}

INSTANTIATE_TEST_SUITE_P(Timing, QuietCompletion,
                         ::testing::Values(QuietCase{4, 1000, false}, QuietCase{4, 1001, true},
                                           QuietCase{3, 1001, false}, QuietCase{3, 3000, false},
                                           QuietCase{3, 3500, true}, QuietCase{1, 3001, true}));

TEST_F(Sampling, EightAgreeingSamplesCompleteAndStoreOnce) {
    auto& d = Start();
    TakeSamples(7);
    EXPECT_FALSE(Stored());
    // The eighth set completes at once, with no quiet time needed.
    Offer(WithOdd(215));
    EXPECT_EQ(d.Sampler().Samples(), 8);
    EXPECT_TRUE(Stored());
    EXPECT_EQ(d.Sampler().Updates(), 8);
    // Later accepted sets still replace the values but are neither sampled
    // nor stored.
    const auto tune = d.Values().Tune();
    // 120 is far more than 30 from the average, yet nothing restarts once sampling is complete:
    // Calib() takes the new set while Tune() keeps the averaged one.
    Offer(WithOdd(120));
    EXPECT_EQ(d.Values().Calib(), DeviceFromTune(WithOdd(120)));
    EXPECT_EQ(d.Values().Tune(), tune);
    EXPECT_EQ(d.Sampler().Samples(), 8);
    EXPECT_FALSE(Stored());
}

TEST_F(Sampling, QuietTimeIsMeasuredAcrossTheClockWrap) {
    auto& d = Start();
    clock.Set(0xFFFFFD00u);
    TakeSamples(4);  // last accepted at 0xFFFFFDA0
    TakeOutput();
    const TuneSet same = d.Values().Tune();
    clock.Set(0xFFFFFDA0u + 100);  // stamp + 1000 has wrapped, now has not
    // The last set offered had 215 for the odd limit, more than 10 from the average of about 204,
    // and would be taken as a fifth sample. Offering the average itself leaves elapsed time as the
    // one thing tested.
    d.Zones().Set(d.Zones().Zones(), same);
    d.SampleH8Calibration();
    EXPECT_EQ(d.Sampler().Samples(), 4);
    // The clock now reads 393. Unsigned subtraction of the stamp still gives 1001, whereas
    // comparing 393 with the stamp directly would put it in the past.
    clock.Set(0xFFFFFDA0u + 1001);  // now past the wrap too
    d.SampleH8Calibration();
    EXPECT_EQ(d.Sampler().Samples(), 8);
    EXPECT_TRUE(Stored());
}

TEST_F(Sampling, SequentialModeNeverTakesFittedValues) {
    auto& d = Start();
    d.Lever().SetButtons(0x400);
    d.Sampler().SetSamples(5);
    Offer(kFit);
    // Five samples and a gap of five seconds would be enough to complete in H8 mode; here the
    // count must stay at 5.
    Offer(WithOdd(220), 5000);
    EXPECT_EQ(d.Sampler().Samples(), 5);
    EXPECT_EQ(d.Values().Calib(), sampling::DeviceSet{});
    EXPECT_NE(d.Sampler().LastTaken(), 0u);
    EXPECT_FALSE(Stored());
}

TEST_F(Sampling, UnacceptableSetsAreIgnored) {
    auto& d = Start();
    auto zones = d.Zones().Zones();
    zones[3] = zones[4];  // two zones on one place
    d.Zones().Set(zones, d.Zones().Fitted());
    Offer(kFit);
    EXPECT_EQ(d.Sampler().Samples(), 0);
    EXPECT_EQ(d.Values().Calib(), sampling::DeviceSet{});
}

TEST_F(Sampling, ACountBelowZeroIsTreatedAsNoSamples) {
    auto& d = Start();
    // The first set must land as sample 1, not raise the count from -3 to -2.
    d.Sampler().SetSamples(-3);
    Offer(kFit);
    EXPECT_EQ(d.Sampler().Samples(), 1);
    EXPECT_EQ(d.Values().Tune(), kFit);
}

}  // namespace
}  // namespace korvex::testing
