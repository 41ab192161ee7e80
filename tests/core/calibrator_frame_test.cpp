// Frames on the calibrator alone: the zone search and the H8 sampling on a
// map of lever work, and the one store they lead to.
#include <gtest/gtest.h>

#include "calibration/step_word.h"
#include "core/calibrator_fixture.h"
#include "core/zones_map_helpers.h"
#include "link/calibration_order.h"

namespace korvex::testing {
namespace {

class Frames : public CalibratorFixture {
protected:
    // Display calls every 40 ms for the given time on one map; all effects.
    std::vector<std::string> Run(const ZoneMap& map, std::uint32_t from, std::uint32_t ms) {
        std::vector<std::string> all;
        const zones::VisitedBits visited(map.Data());
        for (std::uint32_t t = from; t < from + ms; t += 40) {
            host.now = t;
            for (const std::string& e : Described(cal.OnFrame(visited, kCandidates, host))) {
                all.push_back(e);
            }
        }
        return all;
    }
    static constexpr int kCandidates = 64;  // reproducible, no time box
};

TEST_F(Frames, AnHGateCalibratedStoresOnceWithItsValues) {
    Feed(At(100, 120), 1000);
    cal.SetStepH8(STEP_H8_CALIBRATION, true);
    const std::vector<std::string> effects = Run(SyntheticHMap(), 1100, 20000);
    EXPECT_EQ(effects, (std::vector<std::string>{"store H8"}));
    EXPECT_NE(cal.Values().Tune()[0], 0);
    EXPECT_EQ(cal.Values().Calib(), DeviceFromTune(cal.Values().Tune()));
    int placed = 0;
    for (const GEAR_ZONE& z : cal.Zones().Zones()) placed += z.nRadius != 0;
    EXPECT_EQ(placed, 8);
}

TEST_F(Frames, InSequentialNoZoneIsSearchedAndNothingStored) {
    Feed(SeqAt(120), 1000);
    EXPECT_TRUE(Run(SyntheticHMap(), 1100, 20000).empty());
    for (const GEAR_ZONE& z : cal.Zones().Zones()) EXPECT_EQ(z.nRadius, 0);
    EXPECT_EQ(cal.Values().Tune()[0], 0);
}

TEST_F(Frames, AnEmptyMapStoresNothing) {
    Feed(At(100, 120), 1000);
    cal.SetStepH8(STEP_H8_CALIBRATION, true);
    EXPECT_TRUE(Run(ZoneMap{}, 1100, 20000).empty());
    EXPECT_EQ(cal.Sampler().Samples(), 0);
}

}  // namespace
}  // namespace korvex::testing
