// The stored gains a link has read and what waits on them, against the
// component alone: a stored gain is never let go before it was read.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "link/stored_gains.h"

namespace korvex::testing {
namespace {

// The first fields say what is set up: the mode, the waiting restores, the waiting dual set and
// the replies that came. The last three are what Arrive must return, with an empty optional for
// nothing to send.
struct ArrivalCase {
    const char* name;
    bool sequentialMode;
    bool awaitH8, awaitSeq;  // restores waiting
    int pending;             // dual set waiting, -1 none
    bool takeH8, takeSeq;    // replies in
    std::optional<std::uint8_t> restore;
    std::optional<int> intensity;
    bool stopQuery;
};

// The H8 reply always carries 0x21 and the sequential one 0x33, so a restore taken from the wrong
// mode shows in the value. In the first dual set row 200 is held back because only the H8 gain is
// in, and the query goes on. With both in, 200 is released and the query stops.
const ArrivalCase kArrivals[] = {
    {"H8 restore on its reply", false, true, false, -1, true, false, 0x21, {}, true},
    {"sequential restore on its reply", true, false, true, -1, false, true, 0x33, {}, true},
    {"a reply of the other mode restores nothing",
     false,
     true,
     false,
     -1,
     false,
     true,
     {},
     {},
     false},
    {"H8 read while in sequential sends no H8 restore",
     true,
     true,
     false,
     -1,
     true,
     false,
     {},
     {},
     true},
    {"dual set waits for the second gain", false, false, false, 200, true, false, {}, {}, false},
    {"dual set goes with both gains", false, false, false, 200, true, true, {}, 200, true},
    {"nothing waited", false, false, false, -1, true, true, {}, {}, true},
};

class StoredGainsArrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(StoredGainsArrival, LetsGoOnlyWhatWasRead) {
    const ArrivalCase& c = GetParam();
    StoredGains g;
    g.NewLink();
    if (c.awaitH8) g.AwaitRestore(false);
    if (c.awaitSeq) g.AwaitRestore(true);
    if (c.pending >= 0) g.AwaitBoth(c.pending);
    // The query has to be armed first, or the check of QueryArmed after the arrival would say
    // nothing about whether the arrival stopped it.
    ASSERT_TRUE(g.Arm());
    if (c.takeH8) g.Take(false, 0x21);
    if (c.takeSeq) g.Take(true, 0x33);
    const StoredGains::Arrival a = g.Arrive(c.sequentialMode);
    EXPECT_EQ(a.restore, c.restore);
    EXPECT_EQ(a.intensity, c.intensity);
    EXPECT_EQ(a.stopQuery, c.stopQuery);
    EXPECT_EQ(g.QueryArmed(), !c.stopQuery);
    // What was let go waits no more.
    if (c.intensity) {
        EXPECT_EQ(g.PendingIntensity(), -1);
    }
    // A gain that was read ends its wait even when no restore goes out, as in the row where the H8
    // gain arrives in sequential mode.
    if (c.takeH8) {
        EXPECT_FALSE(g.RestoreAwaits(false));
    }
    if (c.takeSeq) {
        EXPECT_FALSE(g.RestoreAwaits(true));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredGainsArrival, ::testing::ValuesIn(kArrivals),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so all
                             // else becomes an underscore. Two case names must not become equal by
                             // this, since names within a suite have to be unique.
                             std::string n = param.param.name;
                             for (char& ch : n) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can have, hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

TEST(StoredGains, RetryAsksOnlyForWhatIsAwaitedAndUnread) {
    StoredGains g;
    EXPECT_TRUE(g.Arm());
    EXPECT_FALSE(g.Arm()) << "armed once";
    // With nothing awaited, Retry asks for nothing and also disarms the query.
    auto r = g.Retry();
    EXPECT_FALSE(r.h8 || r.sequential) << "nothing awaited";
    EXPECT_FALSE(g.QueryArmed());

    g.AwaitRestore(true);
    r = g.Retry();
    EXPECT_FALSE(r.h8);
    EXPECT_TRUE(r.sequential);

    // A dual set needs both gains. The H8 one is taken on the next line, so only the sequential
    // gain is left to ask for.
    g.AwaitBoth(44);
    g.Take(false, 9);
    r = g.Retry();
    EXPECT_FALSE(r.h8) << "read already";
    EXPECT_TRUE(r.sequential);
}

// Known and Valid answer different questions. NewLink clears the reads, the waiting restore and
// the pending set, but Valid stays true until MarkStale.
TEST(StoredGains, ANewLinkForgetsTheReadsButTheCloseStillKnowsTheyWereValid) {
    StoredGains g;
    g.Take(false, 0x2B);
    g.AwaitRestore(true);
    g.AwaitBoth(7);
    g.NewLink();
    EXPECT_FALSE(g.Known(false));
    EXPECT_FALSE(g.RestoreAwaits(true));
    EXPECT_EQ(g.PendingIntensity(), -1);
    EXPECT_TRUE(g.Valid());
    g.MarkStale();
    EXPECT_FALSE(g.Valid());
}

// The result tells whether a query was armed: false on a fresh object, true after Arm. The waiting
// restore is dropped in the same call.
TEST(StoredGains, StopWaitingSaysWhetherTheTimerMustGo) {
    StoredGains g;
    EXPECT_FALSE(g.StopWaiting());
    g.AwaitRestore(false);
    g.Arm();
    EXPECT_TRUE(g.StopWaiting());
    EXPECT_FALSE(g.RestoreAwaits(false));
    EXPECT_FALSE(g.QueryArmed());
}

}  // namespace
}  // namespace korvex::testing
