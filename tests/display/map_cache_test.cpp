// The trace map's bookkeeping for its readers, and the map bitmap the display
// keeps between calls: whatever changed in the map shows on the next call.
#include <gtest/gtest.h>

#include <initializer_list>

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

// The lever's reports mark the map, a gain change clears it; each tick that
// takes reports draws. Every report ends at the centre, away from the cell
// looked at, so the cross-hair stays off it.
TEST_F(MapCache, ACellMarkedOrClearedBetweenCallsShowsOnTheNext) {
    for (const bool sequential : {true, false}) {
        SCOPED_TRACE(sequential ? "sequential" : "H8");
        Linked();
        const int mode = sequential ? 0x400 : 0;
        const auto reports = [&](std::initializer_list<Report> rs) {
            for (const Report& r : rs) Feed(r);
            dlg->Tick();
        };
        // Past the skip windows of the start and of the mode switch.
        Advance(1000);
        reports({Status(mode, 128, 128, 9)});
        Advance(1000);
        reports({Status(mode, 128, 128, 9)});
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(32, 32, 32));

        reports({Status(mode, 0x80, 0x40, 9), Status(mode, 128, 128, 9)});
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(239, 239, 239));
        reports({Status(mode, 128, 128, 9)});  // nothing changed there: still shown
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(239, 239, 239));

        // A new gain, and a report while it settles: the map starts afresh.
        reports({Status(mode, 128, 128, 10), Status(mode, 128, 128, 10)});
        EXPECT_EQ(MapPixel(191, 127), MakeRgb(32, 32, 32));
    }
}

}  // namespace
}  // namespace korvex::testing
