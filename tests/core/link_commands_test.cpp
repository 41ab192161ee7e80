// Every row of the command catalogue, for both products, down to the byte:
// once from the pure builder and once as the dialog queues it on the ring.
#include <gtest/gtest.h>

#include <vector>

#include "link/commands.h"
#include "support/dialog_fixture.h"

namespace korvex::testing {
namespace {

// One catalogue row with sample values and the report expected for each product. Byte 0 is 1
// throughout, byte 1 is the report class and the payload starts at byte 2. The products differ in
// four rows only, the reads and stores of the H8 and sequential gains: the H8 gain is at 0x74 on
// the main product and at 0x67 on the alternative one.
struct CatalogueCase {
    Command row;
    std::vector<int> values;
    Report main;  // bytes 0 to 11
    Report alt;   // bytes 0 to 11 with the product ID 0xC19D
};

// Makes a failure name the row by number, the same number as in the test's name, instead of
// dumping the bytes of the struct.
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << "row " << static_cast<int>(c.row); }

// Written out from the protocol, not from the table under test.
const std::vector<CatalogueCase> kCases = {
    {Command::ProductIdRead,
     {},
     {1, 4, 0x00, 0x81, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x00, 0x81, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::H8GainRead,
     {},
     {1, 4, 0x74, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x67, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::SeqGainRead,
     {},
     {1, 4, 0x6A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x68, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::FirmwareRead,
     {},
     {1, 4, 0x12, 0x10, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x12, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::SerialRead,
     {},
     {1, 4, 0x03, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x03, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::ModeSwitchOn,
     {},
     {1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::AnalogModeRead,
     {},
     {1, 4, 0x6B, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x6B, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::IntensitySet,
     {0x43},
     {1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0},
     {1, 8, 0x2D, 1, 0x43, 0, 0, 0, 0, 0, 0, 0}},
    {Command::DualIntensitySet,
     {200, 0x16},
     {1, 12, 200, 0x16, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 12, 200, 0x16, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::AnalogModeWrite,
     {1},
     {1, 3, 0x6B, 1, 1, 0, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x6B, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {Command::LiveGainRestore,
     {0x17},
     {1, 8, 0x2D, 1, 0x17, 0, 0, 0, 0, 0, 0, 0},
     {1, 8, 0x2D, 1, 0x17, 0, 0, 0, 0, 0, 0, 0}},
    {Command::H8CalibrationRead,
     {},
     {1, 4, 0x76, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x76, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::SeqCalibrationRead,
     {},
     {1, 4, 0x7E, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 4, 0x7E, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    // The initial m_gain of 9999 goes out as its low byte.
    {Command::H8GainStore,
     {9999},
     {1, 3, 0x74, 1, 0x0F, 0, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x67, 1, 0x0F, 0, 0, 0, 0, 0, 0, 0}},
    {Command::H8RegisterQ,
     {},
     {1, 3, 0x71, 1, 0x3F, 0, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x71, 1, 0x3F, 0, 0, 0, 0, 0, 0, 0}},
    {Command::H8CalibrationWrite,
     {200, 60, 70, 80, 90, 100, 110, 120},
     {1, 3, 0x76, 8, 200, 60, 70, 80, 90, 100, 110, 120},
     {1, 3, 0x76, 8, 200, 60, 70, 80, 90, 100, 110, 120}},
    {Command::SeqGainStore,
     {0x11F},
     {1, 3, 0x6A, 1, 0x1F, 0, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x68, 1, 0x1F, 0, 0, 0, 0, 0, 0, 0}},
    {Command::SeqRegisterI,
     {},
     {1, 3, 0x69, 1, 0x3F, 0, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x69, 1, 0x3F, 0, 0, 0, 0, 0, 0, 0}},
    {Command::SeqBoundariesWrite,
     {90, 170},
     {1, 3, 0x7E, 2, 90, 170, 0, 0, 0, 0, 0, 0},
     {1, 3, 0x7E, 2, 90, 170, 0, 0, 0, 0, 0, 0}},
    {Command::Commit,
     {},
     {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Command::ModeSwitchOff,
     {},
     {1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// The builder's result alone, without dialog or ring. Comparing it with a 12-byte list also checks
// the length, so unused bytes must be present and zero.
Report BuiltBytes(Command row, bool alternative, const std::vector<int>& values) {
    auto bytes = BuildCommand(row, alternative ? kAlternativeProduct : kMainProduct,
                              std::span<const int>(values))
                     .Bytes();
    return Report(bytes.begin(), bytes.end());
}

class CatalogueRows : public DialogFixture, public ::testing::WithParamInterface<CatalogueCase> {
protected:
    // Queues the row through the dialog linked to the product the shifter
    // answered as.
    Report Queued(std::uint16_t bootPid) {
        const auto& c = GetParam();
        // The reply sets the product whose addresses the following QueueCommand uses; a call on
        // the same link can therefore switch from one product to the other.
        ProductReply(bootPid);
        // QueueCommand is given its values as a braced list, whose length is fixed in the source,
        // so each number of values found in kCases needs a call of its own.
        switch (c.values.size()) {
            case 0:
                dlg->QueueCommand(c.row);
                break;
            case 1:
                dlg->QueueCommand(c.row, {c.values[0]});
                break;
            case 2:
                dlg->QueueCommand(c.row, {c.values[0], c.values[1]});
                break;
            // Reads eight values. A new case with three to seven would run past the end of its
            // vector and needs a branch of its own.
            default: {
                const auto& v = c.values;
                dlg->QueueCommand(c.row, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
            }
        }
        // Empties the ring as well, so the next call sees nothing but its own report.
        auto out = TakeOutput();
        EXPECT_EQ(out.size(), 1u);
        // front() on an empty list is undefined, so a missing report comes back as an empty one
        // and fails the caller's comparison.
        return out.empty() ? Report{} : out.front();
    }
};

// Checks a row first in the builder and then through the ring, so a failure in the second half
// alone points at the dialog or the queue rather than at the table.
TEST_P(CatalogueRows, ExactBytesForBothProducts) {
    const auto& c = GetParam();
    EXPECT_EQ(BuiltBytes(c.row, false, c.values), c.main);
    EXPECT_EQ(BuiltBytes(c.row, true, c.values), c.alt);

    // The ring has no slots until a link is open, and a queued report would be dropped.
    OpenFakeLink();
    // Until the product-ID reply arrives the main product's addresses apply.
    EXPECT_EQ(Queued(0), c.main);
    EXPECT_EQ(Queued(0xC17B), c.main);
    // The link stays open from the main product's turn, so this also shows that a later reply
    // changes the addresses in use.
    EXPECT_EQ(Queued(0xC19D), c.alt);
}

INSTANTIATE_TEST_SUITE_P(AllRows, CatalogueRows, ::testing::ValuesIn(kCases),
                         [](const auto& param) {
                             // Googletest wants unique names of letters, digits and underscores;
                             // the row's number gives that as long as each row appears once.
                             return "Row" + std::to_string(static_cast<int>(param.param.row));
                         });

// Guards the list above: a row added to the catalogue, removed from it or moved fails here until
// kCases follows.
TEST(CatalogueTable, CoversEveryRowOnceInOrder) {
    // Must stop the test, as the loop uses the index of kCases on the catalogue too.
    ASSERT_EQ(kCases.size(), kCommandCatalogue.size());
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        EXPECT_EQ(kCases[i].row, kCommandCatalogue[i].id);
        EXPECT_FALSE(kCommandCatalogue[i].name.empty());
    }
}

// Calibration values are limited to a byte; gain codes keep their low byte.
TEST(CatalogueValues, CalibrationClampsWhereGainTakesTheLowByte) {
    // byteIndex counts from the start of the report. In the rows used here the values begin at
    // byte 4, so the eighth calibration value is at byte 11.
    struct Case {
        Command row;
        std::vector<int> values;
        int byteIndex;
        std::uint8_t expected;
        // Whether the builder reports that it limited a value. Cutting a gain to its low byte does
        // not count.
        bool clamped;
    };
    // The calibration rows stand on both sides of the limits: 0 and 255 pass unchanged, while -5
    // becomes 0 and 256 becomes 255, with the flag set. Gains lose their high bits instead: 9999
    // is 0x270F and gives 0x0F, -1 gives 0xFF and 0x143 gives 0x43.
    const Case cases[] = {
        {Command::H8CalibrationWrite, {-5, 10, 10, 10, 10, 10, 10, 10}, 4, 0, true},
        {Command::H8CalibrationWrite, {10, 300, 10, 10, 10, 10, 10, 10}, 5, 255, true},
        {Command::H8CalibrationWrite, {10, 10, 10, 10, 10, 10, 10, 256}, 11, 255, true},
        {Command::H8CalibrationWrite, {0, 255, 10, 10, 10, 10, 10, 10}, 5, 255, false},
        {Command::SeqBoundariesWrite, {-5, 300}, 4, 0, true},
        {Command::SeqBoundariesWrite, {-5, 300}, 5, 255, true},
        {Command::SeqBoundariesWrite, {0, 255}, 4, 0, false},
        {Command::H8GainStore, {9999}, 4, 0x0F, false},
        {Command::SeqGainStore, {-1}, 4, 0xFF, false},
        {Command::IntensitySet, {0x143}, 4, 0x43, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "row " << static_cast<int>(c.row) << " byte " << c.byteIndex);
        auto built = BuildCommand(c.row, kMainProduct, std::span<const int>(c.values));
        // Reads one byte per case, so {-5, 300} is listed twice to see both ends limited.
        EXPECT_EQ(built.Bytes()[static_cast<std::size_t>(c.byteIndex)], c.expected);
        EXPECT_EQ(built.clamped, c.clamped);
    }
}

}  // namespace
}  // namespace korvex::testing
