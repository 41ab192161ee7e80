// The trace map's bookkeeping for its readers, and the map bitmap the display
// keeps between calls: whatever changed in the map shows on the next call.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "zones/zone_fitter.h"

namespace korvex::testing {
namespace {

TEST(TraceMapBookkeeping, VisitedBitsAndChangeCountFollowTheMarks) {
    TraceMap map;
    const std::uint64_t start = map.Changes();
    map.MarkPoint(3, 4);  // a further point is no visit
    EXPECT_FALSE(map.Visited().Visited(3, 4));
    EXPECT_EQ(map.Changes(), start + 1);
    map.MarkPoint(3, 4);  // the same mark again changes nothing
    EXPECT_EQ(map.Changes(), start + 1);

    map.MarkLever(100, 20);
    map.MarkLever(5, 20);  // outside the lever's range: not marked
    EXPECT_TRUE(map.Visited().Visited(100, 20));
    EXPECT_FALSE(map.Visited().Visited(5, 20));
    EXPECT_EQ(map.Changes(), start + 2);
    map.MarkLever(100, 20);
    EXPECT_EQ(map.Changes(), start + 2);

    // The bits are exactly those a copy of the cells gives.
    std::vector<std::uint32_t> copy(256 * 256);
    map.CopyTo(copy.data());
    const zones::VisitedBits fromCopy(copy.data());
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(map.Visited().Visited(x, y), fromCopy.Visited(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(map.Visited().FirstCol(), 100);
    EXPECT_EQ(map.Visited().FirstRow(), 20);

    map.Clear();
    EXPECT_FALSE(map.Visited().Visited(100, 20));
    EXPECT_EQ(zones::UsedRectOf(map.Visited()).Width(), -256);
    EXPECT_EQ(map.Changes(), start + 3);
}

class MapCache : public DisplayFixture {};

TEST_F(MapCache, ACellMarkedOrClearedBetweenCallsShowsOnTheNext) {
    for (const bool sequential : {true, false}) {
        SCOPED_TRACE(sequential ? "sequential" : "H8");
        auto& d = Linked();
        d.Lever().SetButtons(sequential ? 0x400 : 0);
        d.RefreshDisplay(false, 0, 0);
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(32, 32, 32));

        d.Trace().MarkLever(0x80, 0x40);
        d.RefreshDisplay(false, 0, 0);
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(239, 239, 239));
        d.RefreshDisplay(false, 0, 0);  // nothing changed: still there
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(239, 239, 239));

        d.Trace().Clear();
        d.RefreshDisplay(false, 0, 0);
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(32, 32, 32));
    }
}

}  // namespace
}  // namespace korvex::testing
