/*
 * Checks that a freshly reset input ring counts as empty and not full.
 */
#include <gtest/gtest.h>

#include "link/report_ring.h"

namespace korvex {
namespace {

TEST(ReportRing, StartsEmpty) {
    InputRing ring;
    ring.Reset(12);
    EXPECT_TRUE(ring.Empty());
    EXPECT_FALSE(ring.Full());
}

}  // namespace
}  // namespace korvex
