// Replies and the serial number on the calibrator alone: what a reply puts
// into the values, and the step pictures a serial number asks for.
#include <gtest/gtest.h>

#include <ostream>

#include "core/calibrator_fixture.h"

namespace korvex::testing {
namespace {

constexpr std::array<std::uint8_t, 8> kBlock{0x21, 0x43, 0x65, 0x07, 0x09, 0x0B, 0x0D, 0xF0};

struct ReplyCase {
    const char* name;
    ReplyKind kind;
    bool afterSkip;  // the user asked for the stored calibration
    CalibrationValues::Limits calib;
    CalibrationValues::Limits tune;
    CalibrationValues::Bounds seqBound;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public CalibratorFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, PutWhatTheyCarryIntoTheValues) {
    const ReplyCase& c = GetParam();
    Feed(At(100, 120), 1000);
    if (c.afterSkip) cal.OnButton(CalibratorButton::SkipCalibration);
    RegisterReply reply;
    reply.kind = c.kind;
    reply.bytes = kBlock;
    StoredSet said;
    said.Take(reply);
    cal.OnRegisterReply(reply, said);
    EXPECT_EQ(cal.Values().Calib(), c.calib);
    EXPECT_EQ(cal.Values().Tune(), c.tune);
    EXPECT_EQ(cal.Values().SeqBound(), c.seqBound);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Replies,
    ::testing::Values(
        // Device order as read; the tune order swaps the two limits and
        // reverses the six boundaries.
        ReplyCase{"H8BlockAfterSkip",
                  ReplyKind::H8Calibration,
                  true,
                  {0x21, 0x43, 0x65, 0x07, 0x09, 0x0B, 0x0D, 0xF0},
                  {0x43, 0x21, 0xF0, 0x0D, 0x0B, 0x09, 0x07, 0x65},
                  {}},
        // Read for a backup or at the link start: the measuring goes on.
        ReplyCase{"H8BlockNotAskedFor", ReplyKind::H8Calibration, false, {}, {}, {}},
        ReplyCase{"SequentialBlock", ReplyKind::SeqCalibration, false, {}, {}, {0x21, 0x43}},
        ReplyCase{"NotACalibrationBlock", ReplyKind::Serial, true, {}, {}, {}}));

struct SerialCase {
    const char* name;
    bool blank;
    bool found;
    std::vector<std::string> effects;
    std::uint32_t word;
};
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.name; }

class SerialNumbers : public CalibratorFixture, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialNumbers, SetTheSerialStateAndShowTheSteps) {
    const SerialCase& c = GetParam();
    Feed(SeqAt(120), 1000);  // sequential: the word has the calibration step
    EXPECT_EQ(Described(cal.OnSerialNumber(c.blank, c.found)), c.effects);
    EXPECT_EQ(cal.Steps().Word(), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Serials, SerialNumbers,
    ::testing::Values(SerialCase{"Present", false, true, {"steps 0x604 buttons 0x400"}, 0x604},
                      SerialCase{"Blank", true, true, {"steps 0x603 buttons 0x400"}, 0x603},
                      SerialCase{"NoShifter", false, false, {}, 0}));

}  // namespace
}  // namespace korvex::testing
