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

}  // namespace
}  // namespace korvex
