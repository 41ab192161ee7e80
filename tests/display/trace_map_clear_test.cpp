// A clear zeroes what was marked since the last one and reports only that
// area as changed: the reader that redraws changed cells then redraws no
// more than the marks covered.
#include <gtest/gtest.h>

#include <vector>

#include "display/trace_map.h"

namespace korvex {
namespace {

bool SameArea(const TraceMap::Area& a, const TraceMap::Area& b) {
    if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool AllZero(const TraceMap& map) {
    for (int i = 0; i < TraceMap::kSize * TraceMap::kSize; ++i) {
        if (map.Data()[i] != 0) return false;
    }
    return true;
}

TEST(TraceMapClear, ChangesOnlyTheMarkedArea) {
    struct Mark {
        bool lever;
        int x, y;
    };
    const struct {
        const char* name;
        std::vector<Mark> marks;
        TraceMap::Area changed;
    } cases[] = {
        {"nothing marked", {}, {}},
        {"one lever cell", {{true, 10, 20}}, {10, 20, 11, 21}},
        {"a lever cell and a further point", {{true, 10, 20}, {false, 200, 30}}, {10, 20, 201, 31}},
        {"further points at the map's corners",
         {{false, 0, 0}, {false, 255, 255}},
         {0, 0, 256, 256}},
        {"a lever outside its range marks nothing", {{true, 3, 250}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceMap map;
        EXPECT_TRUE(SameArea(map.TakeChangedArea(), {0, 0, 256, 256}));  // first look: all
        for (const Mark& m : c.marks) {
            if (m.lever) {
                map.MarkLever(m.x, m.y);
            } else {
                map.MarkPoint(static_cast<std::uint8_t>(m.x), static_cast<std::uint8_t>(m.y));
            }
        }
        map.TakeChangedArea();
        const std::uint64_t before = map.Changes();
        map.Clear();
        EXPECT_GT(map.Changes(), before);
        EXPECT_TRUE(SameArea(map.TakeChangedArea(), c.changed));
        EXPECT_TRUE(AllZero(map));
        EXPECT_EQ(map.Visited().FirstRow(), TraceMap::kSize);
        // The next clear has nothing left to do.
        map.Clear();
        EXPECT_TRUE(map.TakeChangedArea().Empty());
    }
}

TEST(TraceMapClear, MarksAfterAClearAreMarkedAgain) {
    TraceMap map;
    map.MarkLever(100, 100);
    map.Clear();
    map.MarkLever(100, 100);
    EXPECT_NE(map.Cell(100, 100), 0u);
    EXPECT_TRUE(map.Visited().Visited(100, 100));
    map.TakeChangedArea();
    map.Clear();
    EXPECT_TRUE(SameArea(map.TakeChangedArea(), {100, 100, 101, 101}));
    EXPECT_TRUE(AllZero(map));
}

// A new calibration run keeps the trace on show but gives the zone search
// only the lever positions marked after it began, including cells the lever
// comes back to.
TEST(TraceMapRun, StartKeepsTheCellsAndForgetsTheVisits) {
    TraceMap map;
    map.MarkLever(40, 50);
    map.MarkLever(200, 210);
    map.MarkPoint(7, 9);
    map.TakeChangedArea();
    const std::uint64_t before = map.Changes();

    map.StartRun();
    EXPECT_EQ(map.Cell(50, 40), TraceMap::kLeverMark);
    EXPECT_EQ(map.Cell(210, 200), TraceMap::kLeverMark);
    EXPECT_EQ(map.Changes(), before);  // nothing to redraw
    EXPECT_TRUE(map.TakeChangedArea().Empty());
    EXPECT_FALSE(map.Visited().Visited(40, 50));
    EXPECT_FALSE(map.Visited().Visited(200, 210));
    EXPECT_EQ(map.Visited().FirstRow(), TraceMap::kSize);  // no used rectangle

    map.MarkLever(200, 210);  // the lever back on a cell of the earlier run
    EXPECT_TRUE(map.Visited().Visited(200, 210));
    EXPECT_FALSE(map.Visited().Visited(40, 50));
    EXPECT_EQ(map.Visited().FirstRow(), 210);
    EXPECT_EQ(map.Visited().LastCol(), 200);
    EXPECT_EQ(map.Visited().FirstCol(), 200);
}

}  // namespace
}  // namespace korvex
