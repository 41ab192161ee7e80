// The one place a register reply becomes stored values, and the first
// difference between two sets of them.
#include "link/stored_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/product_facts.h"
#include "link/reply_bytes.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The reply as the shifter sends it, for the main or the alternative product.
RegisterReply Decoded(std::uint8_t code, std::uint8_t qualifier, Bytes data, bool alternative) {
    // The product decides which codes count as gains: 0x7C carries the H8 gain on the main
    // product, 0x6F on the alternative one.
    return testing::Decoded(code, qualifier, data,
                            alternative ? kAlternativeProduct : kMainProduct);
}

// A set no reply below leaves as it is.
StoredSet Before() { return testing::NoReplysValues(); }

struct ReplyCase {
    const char* name;
    std::uint8_t code;
    std::uint8_t qualifier;
    Bytes data;
    bool alternative;
    // It is 0 when the set has no field for the reply.
    unsigned part;                           // what Take says it answered
    // Null means the set must come out equal to Before(): either nothing was taken, or the value
    // taken is the one already there, as in analog_on.
    std::function<void(StoredSet&)> change;  // what it changes in Before()
};

// GoogleTest finds this by argument type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class TakeReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TakeReply, FillsWhatTheReplyCarriesAndNothingElse) {
    const ReplyCase& c = GetParam();
    StoredSet got = Before();
    EXPECT_EQ(got.Take(Decoded(c.code, c.qualifier, c.data, c.alternative)), c.part);
    // Both sets start from the same values and are compared whole, so a reply that also touched
    // another field would fail here.
    StoredSet expected = Before();
    // Calling an empty std::function throws, so rows without a change must skip it.
    if (c.change) c.change(expected);
    EXPECT_EQ(got, expected);
}

// The analog byte is inverted: 0 is on, 1 is off. Before() already has the mode on, so analog_on
// rests on the returned part alone.
const ReplyCase kReplies[] = {
    {"analog_on", 0x73, 0, {0}, false, stored::kAnalog, nullptr},
    {"analog_off",
     0x73,
     0,
     {1},
     false,
     stored::kAnalog,
     [](StoredSet& s) { s.analogModeOn = false; }},
    {"h8_gain", 0x7C, 0, {0x2A}, false, stored::kH8Gain, [](StoredSet& s) { s.h8Gain = 0x2A; }},
    {"sequential_gain",
     0x72,
     0,
     {0xFF},
     false,
     stored::kSequentialGain,
     [](StoredSet& s) { s.sequentialGain = 0xFF; }},
    {"h8_gain_alternative",
     0x6F,
     0,
     {0x33},
     true,
     stored::kH8Gain,
     [](StoredSet& s) { s.h8Gain = 0x33; }},
    {"sequential_gain_alternative",
     0x70,
     0,
     {0x44},
     true,
     stored::kSequentialGain,
     [](StoredSet& s) { s.sequentialGain = 0x44; }},
    {"h8_block_in_device_order",
     0x7E,
     0,
     {170, 86, 150, 110, 70, 150, 110, 70},
     false,
     stored::kH8,
     [](StoredSet& s) { s.h8 = {170, 86, 150, 110, 70, 150, 110, 70}; }},
    {"sequential_block_down_then_up",
     0x86,
     0,
     {168, 72},
     false,
     stored::kSequential,
     [](StoredSet& s) {
         s.sequential = {168, 72};
     }},
    // The main product's gain codes mean nothing on the alternative one.
    {"main_gain_code_on_alternative", 0x7C, 0, {0x2A}, true, 0, nullptr},
    {"product_id", 0x08, 0x81, {0x7B, 0xC1}, false, 0, nullptr},
    {"serial", 0x0B, 0, {0x4B, 0x18, 0xFD, 0x06}, false, 0, nullptr},
    {"unknown_code", 0x55, 0, {1, 2, 3}, false, 0, nullptr},
};

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Replies, TakeReply, ::testing::ValuesIn(kReplies),
                         [](const auto& p) { return std::string(p.param.name); });

struct DifferenceCase {
    const char* name;
    std::function<void(StoredSet&)> change;
    unsigned part;
    // Position inside a block; 0 for the single values.
    std::size_t index;
    // The value from the first set given to FirstDifference, with actual from the second. The
    // analog mode counts as 1 or 0.
    int expected;
    int actual;
};

void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class FirstDifferenceOf : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(FirstDifferenceOf, NamesTheFirstValueThatDiffers) {
    const DifferenceCase& c = GetParam();
    StoredSet actual = Before();
    c.change(actual);
    const auto d = FirstDifference(Before(), actual);
    // An assertion that ends the test, because the lines below dereference the optional.
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->part, c.part);
    EXPECT_EQ(d->index, c.index);
    EXPECT_EQ(d->expected, c.expected);
    EXPECT_EQ(d->actual, c.actual);
}

// The expected column repeats what Before() holds: 8 in the last H8 place, 9 and 10 in the
// sequential block, 11 and 12 as gains. Changing those values means changing these rows.
const DifferenceCase kDifferences[] = {
    {"h8_last", [](StoredSet& s) { s.h8[7] = 80; }, stored::kH8, 7, 8, 80},
    {"sequential_up", [](StoredSet& s) { s.sequential[1] = 0; }, stored::kSequential, 1, 10, 0},
    {"h8_gain", [](StoredSet& s) { s.h8Gain = 0; }, stored::kH8Gain, 0, 11, 0},
    {"sequential_gain", [](StoredSet& s) { s.sequentialGain = 99; }, stored::kSequentialGain, 0, 12,
     99},
    {"analog_mode", [](StoredSet& s) { s.analogModeOn = false; }, stored::kAnalog, 0, 1, 0},
    // With several differing, the blocks come before the gains and the mode.
    {"gain_and_block",
     [](StoredSet& s) {
         s.h8Gain = 0;
         s.analogModeOn = false;
         // Set last yet reported first, as 9 against 50: the order of comparison counts, not the
         // order of the changes.
         s.sequential[0] = 50;
     },
     stored::kSequential, 0, 9, 50},
};

INSTANTIATE_TEST_SUITE_P(Changes, FirstDifferenceOf, ::testing::ValuesIn(kDifferences),
                         [](const auto& p) { return std::string(p.param.name); });

// Two separately built sets, so equality has to come from their values.
TEST(FirstDifferenceOfEqualSets, IsNone) { EXPECT_FALSE(FirstDifference(Before(), Before())); }

}  // namespace
}  // namespace korvex
