// The shifter record: every reply kind taken into its field and marked
// known, what a backup needs before it counts as complete, and the first
// difference between two records.
#include "link/shifter_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/product_facts.h"
#include "link/reply_bytes.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::Decoded;

// A record every reply below changes in one field only.
ShifterRecord Before() {
    ShifterRecord s;
    static_cast<StoredSet&>(s) = testing::NoReplysValues();
    s.path = "/dev/hidraw4";
    s.productId = 0x1234;
    s.firmware = 0x0101;
    s.serial = 5;
    return s;
}

struct TakeCase {
    const char* name;
    std::uint8_t code;
    std::uint8_t qualifier;
    Bytes data;
    const ProductFacts* product;
    unsigned part;                               // what Take answers, and what becomes known
    std::function<void(ShifterRecord&)> change;  // what it changes in Before()
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class RecordTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(RecordTake, FillsTheReplysFieldAndMarksItKnown) {
    const TakeCase& c = GetParam();
    ShifterRecord got = Before();
    EXPECT_EQ(got.Take(Decoded(c.code, c.qualifier, c.data, *c.product)), c.part);
    ShifterRecord expected = Before();
    if (c.change) c.change(expected);
    expected.known = c.part;
    EXPECT_EQ(got, expected);
}

const TakeCase kTakes[] = {
    {"product_id_main",
     0x08,
     0x81,
     {0x7B, 0xC1},
     &kMainProduct,
     record::kProduct,
     [](ShifterRecord& s) { s.productId = 0xC17B; }},
    {"product_id_alternative_code",
     0x00,
     0x81,
     {0x9D, 0xC1},
     &kMainProduct,
     record::kProduct,
     [](ShifterRecord& s) { s.productId = 0xC19D; }},
    {"firmware_minor_first",
     0x1A,
     0x10,
     {3, 1},
     &kMainProduct,
     record::kFirmware,
     [](ShifterRecord& s) { s.firmware = 0x0103; }},
    {"serial_little_endian",
     0x0B,
     0,
     {0x4B, 0x18, 0xFD, 0x06},
     &kMainProduct,
     record::kSerial,
     [](ShifterRecord& s) { s.serial = 117250123u; }},
    {"analog_off",
     0x73,
     0,
     {1},
     &kMainProduct,
     stored::kAnalog,
     [](ShifterRecord& s) { s.analogModeOn = false; }},
    {"h8_gain",
     0x7C,
     0,
     {0x2A},
     &kMainProduct,
     stored::kH8Gain,
     [](ShifterRecord& s) { s.h8Gain = 0x2A; }},
    {"sequential_gain_alternative",
     0x70,
     0,
     {0x44},
     &kAlternativeProduct,
     stored::kSequentialGain,
     [](ShifterRecord& s) { s.sequentialGain = 0x44; }},
    {"h8_block",
     0x7E,
     0,
     {170, 86, 150, 110, 70, 150, 110, 70},
     &kMainProduct,
     stored::kH8,
     [](ShifterRecord& s) { s.h8 = {170, 86, 150, 110, 70, 150, 110, 70}; }},
    {"sequential_block",
     0x86,
     0,
     {168, 72},
     &kMainProduct,
     stored::kSequential,
     [](ShifterRecord& s) {
         s.sequential = {168, 72};
     }},
    // Nothing recorded: no field changes and nothing becomes known.
    {"firmware_code_without_its_qualifier", 0x1A, 0, {3, 1}, &kMainProduct, 0, nullptr},
    {"main_gain_code_on_alternative", 0x7C, 0, {0x2A}, &kAlternativeProduct, 0, nullptr},
    {"unknown_code", 0x55, 0, {1, 2, 3}, &kMainProduct, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Replies, RecordTake, ::testing::ValuesIn(kTakes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RecordComplete, NeedsWhoTheShifterIsAndEveryStoredValueButNotItsFirmware) {
    // The replies of a link start with a backups port, one at a time.
    const std::vector<RegisterReply> replies{
        Decoded(0x08, 0x81, {0x7B, 0xC1}),
        Decoded(0x0B, 0, {0x4B, 0x18, 0xFD, 0x06}),
        Decoded(0x7C, 0, {0x2A}),
        Decoded(0x72, 0, {0x2B}),
        Decoded(0x73, 0, {0}),
        Decoded(0x7E, 0, {170, 86, 150, 110, 70, 150, 110, 70}),
        Decoded(0x86, 0, {168, 72}),
    };
    // Any one of them missing leaves the record incomplete.
    for (std::size_t left = 0; left < replies.size(); ++left) {
        ShifterRecord r;
        for (std::size_t i = 0; i < replies.size(); ++i) {
            if (i != left) r.Take(replies[i]);
        }
        EXPECT_FALSE(r.Complete()) << "reply " << left << " left out";
    }
    ShifterRecord r;
    for (const RegisterReply& reply : replies) r.Take(reply);
    EXPECT_TRUE(r.Complete());
    EXPECT_FALSE(r.Knows(record::kFirmware));
    // A write overwrites the stored values: they are read again first.
    r.Forget(stored::kH8);
    EXPECT_FALSE(r.Complete());
    EXPECT_EQ(r.h8[0], 170) << "what was read stays until read again";
}

TEST(RecordSerialText, SaysNotReadNoneOrTheText) {
    ShifterRecord r;
    EXPECT_EQ(r.SerialText(), "(not read)");
    r.serial = 0xFFFFFFFFu;
    EXPECT_EQ(r.SerialText(), "(none)");
    r.serial = 0;
    EXPECT_EQ(r.SerialText(), "(none)");
    r.serial = 117250123u;
    EXPECT_EQ(r.SerialText(), "729K117B000123");
}

TEST(RecordFirstDifference, ComparesTheStoredValuesNotWhoTheShifterIs) {
    const ShifterRecord read = Before();
    ShifterRecord other = Before();
    // Another plug-in, another firmware, another read: the same values.
    other.path = "/dev/hidraw9";
    other.firmware = 0x0200;
    other.known = record::kBackup;
    EXPECT_FALSE(FirstDifference(read, other));
    EXPECT_TRUE(read.SameValues(other));
    other.sequentialGain = 99;
    const auto d = FirstDifference(read, other);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->part, stored::kSequentialGain);
    EXPECT_EQ(d->expected, 12);
    EXPECT_EQ(d->actual, 99);
    EXPECT_FALSE(read.SameValues(other));
}

}  // namespace
}  // namespace korvex
