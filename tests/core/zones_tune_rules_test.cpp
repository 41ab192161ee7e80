// The order rules a restored set must keep are those of the fine-tune drag:
// whatever the drag leaves passes, and every line it would move is named.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "link/tune_limits.h"

namespace korvex {
namespace {

TEST(TuneRules, EverySetTheDragLeavesPasses) {
    // The fixed seed repeats the same drags on every run with a given standard library, so a
    // failing step can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    // Tune order: even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3.
    std::array<int, 8> tune{72, 180, 45, 110, 175, 45, 110, 175};
    std::array<int, 2> seq{168, 72};
    // Both starting sets must pass, or a failure in the loop could not be put down to a drag.
    ASSERT_EQ(BrokenH8TuneRule(tune), "");
    ASSERT_EQ(BrokenSequentialRule(seq), "");
    // Neither set is reset between rounds, so each drag starts from what the earlier ones left.
    for (int i = 0; i < 20000; ++i) {
        const int line = i % kH8TuneLines;
        // The raw value may break the rules until the limit call below; the index call turns the
        // line number into its slot in tune order.
        tune[H8LineValueIndex(line)] = value(random);
        LimitH8Line(tune, line);
        ASSERT_EQ(BrokenH8TuneRule(tune), "") << "after a drag of line " << line;
        const int seqLine = i % kSeqTuneLines;
        seq[seqLine] = value(random);
        LimitSequentialLine(seq, seqLine);
        ASSERT_EQ(BrokenSequentialRule(seq), "") << "after a drag of line " << seqLine;
    }
}

TEST(TuneRules, EachLineMovedOutOfPlaceIsNamed) {
    const std::array<int, 8> good{72, 180, 45, 110, 175, 45, 110, 175};
    const struct {
        int index;  // tune order
        int value;
        const char* named;
    } cases[] = {
        {0, 5, "even limit is 5"},       {0, 175, "even limit is 175"},
        {1, 250, "odd limit is 250"},    {1, 80, "odd limit is 80"},
        {2, 9, "boundary 6-R is 9"},     {2, 101, "boundary 6-R is 101"},
        {3, 40, "boundary 4-6 is 40"},   {4, 246, "boundary 2-4 is 246"},
        {5, 120, "boundary 5-7 is 120"}, {6, 166, "boundary 3-5 is 166"},
        {7, 119, "boundary 1-3 is 119"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // A fresh copy leaves one changed value per case. Order alone is not enough: 3-5 at 166 is
        // still 9 below 1-3 at 175, yet must be named.
        std::array<int, 8> tune = good;
        tune[c.index] = c.value;
        EXPECT_NE(BrokenH8TuneRule(tune).find(c.named), std::string::npos)
            << BrokenH8TuneRule(tune);
    }
    EXPECT_NE(BrokenSequentialRule({246, 72}).find("down is 246"), std::string::npos);
    EXPECT_NE(BrokenSequentialRule({168, 9}).find("up is 9"), std::string::npos);
    // Down at 80 is still above up at 72, but a gap of 8 must fail too.
    EXPECT_NE(BrokenSequentialRule({80, 72}).find("down is 80"), std::string::npos);
}

}  // namespace
}  // namespace korvex
