// The input ring drained through the link: everything waiting, or (the
// tick's form) up to the last report present, with a hook before that one.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/shifter_link.h"
#include "manual_ports/manual_clock.h"

namespace korvex::testing {
namespace {

class DrainInput : public ::testing::Test {
protected:
    void SetUp() override { link.OpenRingsOnly(4, 4); }

    // A report whose first byte names it.
    void Feed(char name) {
        auto& ring = link.Input();
        ASSERT_FALSE(ring.Full());
        ring.ProducerSlot()[0] = static_cast<std::uint8_t>(name);
        ring.AdvanceWrite();
    }
    // The reports taken in order, the hook's runs as '|'; a report named in
    // arriving is fed from inside the hook (the reader during the pause).
    std::string DrainToLast(std::string arriving = "") {
        std::string seen;
        link.DrainInput([&seen](std::span<const std::uint8_t> slot) { seen += char(slot[0]); },
                        [&] {
                            seen += '|';
                            for (char c : arriving) Feed(c);
                            arriving.clear();
                        });
        return seen;
    }

    ManualClock clock;
    ShifterLink link{clock};
};

TEST_F(DrainInput, ToTheLastRunsTheHookOnceBeforeTheLastPresent) {
    struct Case {
        const char* name;
        std::string waiting;
        std::string arriving;  // fed during the hook
        std::string seen;
        int left;
    } cases[] = {
        {"empty ring: no hook, nothing taken", "", "", "", 0},
        {"one report: the hook before it", "a", "", "|a", 0},
        {"three reports", "abc", "", "ab|c", 0},
        {"what arrives in the pause waits for the next drain", "ab", "xy", "a|b", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.OpenRingsOnly(4, 4);
        for (char r : c.waiting) Feed(r);
        EXPECT_EQ(DrainToLast(c.arriving), c.seen);
        EXPECT_EQ(link.Input().Count(), c.left);
    }
}

TEST_F(DrainInput, TheNextDrainTakesWhatArrivedInThePause) {
    Feed('a');
    ASSERT_EQ(DrainToLast("xy"), "|a");
    EXPECT_EQ(DrainToLast(), "x|y");
    EXPECT_TRUE(link.Input().Empty());
}

TEST_F(DrainInput, EverythingTakesWhatArrivesDuringTheDrain) {
    Feed('a');
    std::string seen;
    link.DrainInput([&](std::span<const std::uint8_t> slot) {
        seen += char(slot[0]);
        if (seen.size() == 1) Feed('b');
    });
    EXPECT_EQ(seen, "ab");
    EXPECT_TRUE(link.Input().Empty());
}

}  // namespace
}  // namespace korvex::testing
