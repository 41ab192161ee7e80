// Register replies: which reply fills which member, under which product, and
// that anything else is printed and dropped.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <tuple>

#include "link/serial_text.h"
#include "res/dialog_template.h"
#include "support/shifter_fixture.h"

namespace korvex::testing {
namespace {

// Everything a register reply may change.
struct ReplyState {
    std::uint16_t bootPid = 0;
    int firmware = -1;
    bool analogChecked = false;
    std::uint8_t h8GainReg = 0;
    std::uint8_t seqGainReg = 0;
    // Set by a reply for either gain, while the two read flags below are set one per gain. A
    // sequential gain reply must therefore leave h8GainRead as it was.
    bool gainRegsValid = false;
    bool h8GainRead = false;
    bool seqGainRead = false;
    std::array<int, 8> calib{};
    std::array<int, 8> tune{};
    std::array<int, 2> seqBound{};
    std::string serialText;

    // Gives a tuple of references into this object, so it must not outlive it. The return type is
    // deduced, which is why this stands above operator==. A member left out here, or in
    // Snapshot(), can change without any case failing.
    auto Tie() const {
        return std::tie(bootPid, firmware, analogChecked, h8GainReg, seqGainReg, gainRegsValid,
                        h8GainRead, seqGainRead, calib, tune, seqBound, serialText);
    }
    bool operator==(const ReplyState& o) const { return Tie() == o.Tie(); }
};

// The byte members are cast to int because a stream would print them as characters. Of calib and
// tune the first element alone is printed, so two states that differ further on look the same in a
// failure message.
void PrintTo(const ReplyState& s, std::ostream* os) {
    *os << "pid=" << s.bootPid << " fw=" << s.firmware << " analog=" << s.analogChecked
        << " h8reg=" << int(s.h8GainReg) << " seqreg=" << int(s.seqGainReg)
        << " valid=" << s.gainRegsValid << " read=" << s.h8GainRead << s.seqGainRead
        << " calib0=" << s.calib[0] << " tune0=" << s.tune[0] << " seq=" << s.seqBound[0] << ","
        << s.seqBound[1] << " serial='" << s.serialText << "'";
}

struct ReplyCase {
    const char* name;
    bool alternative;  // linked to the alternative product when the reply arrives
    bool adjust;       // after Skip of the calibration (a read the user asked for)
    std::uint8_t code;
    std::uint8_t qualifier;
    // A shorter list in a case is filled up with zeros: {0x9D, 0xC1} is sent as those two bytes
    // and six zeros.
    std::array<std::uint8_t, 8> data;
    // Applied to a snapshot taken before the reply, so it sets just the members that should
    // differ. A plain function pointer is enough because the lambdas capture nothing.
    void (*expect)(ReplyState&);  // what the reply changes
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Eight different values, so that a byte taken from the wrong place shows. A gain reply uses the
// first byte, the sequential calibration the first two, the H8 calibration all eight.
constexpr std::array<std::uint8_t, 8> kData{0x21, 0x43, 0x65, 0x07, 0x09, 0x0B, 0x0D, 0xF0};
void Nothing(ReplyState&) {}

// Two-byte values arrive low byte first: 0x9D, 0xC1 is product ID 0xC19D, and 0x05, 0x02 is
// firmware 0x0205. The gain codes depend on the product: 0x7C and 0x72 count on the main one, 0x6F
// and 0x70 on the alternative, and each pair is also sent to the other product, where it must
// change nothing. AnalogModeOneClears expects no change, which holds because the box starts
// unchecked.
const ReplyCase kReplyCases[] = {
    {"ProductId08",
     false,
     false,
     0x08,
     0x81,
     {0x9D, 0xC1},
     [](ReplyState& s) { s.bootPid = 0xC19D; }},
    {"ProductId00",
     false,
     false,
     0x00,
     0x81,
     {0x9D, 0xC1},
     [](ReplyState& s) { s.bootPid = 0xC19D; }},
    {"ProductIdWrongQualifier", false, false, 0x08, 0x80, {0x9D, 0xC1}, Nothing},
    {"Firmware",
     false,
     false,
     0x1A,
     0x10,
     {0x05, 0x02},
     [](ReplyState& s) { s.firmware = 0x0205; }},
    {"FirmwareWrongQualifier", false, false, 0x1A, 0x00, {0x05, 0x02}, Nothing},
    {"AnalogModeZeroChecks",
     false,
     false,
     0x73,
     0,
     {0},
     [](ReplyState& s) { s.analogChecked = true; }},
    {"AnalogModeOneClears", false, false, 0x73, 0, {1}, Nothing},
    {"H8Gain", false, false, 0x7C, 0, kData,
     [](ReplyState& s) { s.h8GainReg = 0x21, s.gainRegsValid = s.h8GainRead = true; }},
    {"H8GainAltCodeOnMain", false, false, 0x6F, 0, kData, Nothing},
    {"H8GainAlt", true, false, 0x6F, 0, kData,
     [](ReplyState& s) { s.h8GainReg = 0x21, s.gainRegsValid = s.h8GainRead = true; }},
    {"H8GainMainCodeOnAlt", true, false, 0x7C, 0, kData, Nothing},
    {"H8GainWrongQualifier", false, false, 0x7C, 0x80, kData, Nothing},
    {"SeqGain", false, false, 0x72, 0, kData,
     [](ReplyState& s) { s.seqGainReg = 0x21, s.gainRegsValid = s.seqGainRead = true; }},
    {"SeqGainAltCodeOnMain", false, false, 0x70, 0, kData, Nothing},
    {"SeqGainAlt", true, false, 0x70, 0, kData,
     [](ReplyState& s) { s.seqGainReg = 0x21, s.gainRegsValid = s.seqGainRead = true; }},
    {"SeqGainMainCodeOnAlt", true, false, 0x72, 0, kData, Nothing},
    {"H8CalibrationWhileAdjust", false, true, 0x7E, 0, kData,
     [](ReplyState& s) {
         s.calib = {0x21, 0x43, 0x65, 0x07, 0x09, 0x0B, 0x0D, 0xF0};
         // The tune values are the same bytes in another order: the first two swapped, the other
         // six reversed. So tune[0] is calib[1] = 0x43, tune[2] is calib[7] = 0xF0 and tune[7] is
         // calib[2] = 0x65.
         s.tune = {0x43, 0x21, 0xF0, 0x0D, 0x0B, 0x09, 0x07, 0x65};
     }},
    {"H8CalibrationWithoutAdjust", false, false, 0x7E, 0, kData, Nothing},
    {"H8CalibrationWrongQualifier", false, true, 0x7E, 1, kData, Nothing},
    {"SeqCalibration", false, false, 0x86, 0, kData,
     [](ReplyState& s) {
         s.seqBound = {0x21, 0x43};
     }},
    {"SeqCalibrationWrongQualifier", false, false, 0x86, 0x10, kData, Nothing},
    {"Serial",
     false,
     false,
     0x0B,
     0,
     {0x4B, 0x18, 0xFD, 0x06},
     [](ReplyState& s) { s.serialText = "729K117B000123"; }},
    {"SerialWrongQualifier", false, false, 0x0B, 0x81, {0x4B, 0x18, 0xFD, 0x06}, Nothing},
    {"UnknownCode", false, false, 0x55, 0, kData, Nothing},
};

// Linked to a shifter whose serial number, firmware and stored gains differ
// from every reply below, so that each change shows.
class RegisterReplyTest : public ShifterFixture, public ::testing::WithParamInterface<ReplyCase> {
protected:
    ReplyState Snapshot() {
        const auto& d = State();
        ReplyState s;
        s.bootPid = d.Shifter().BootPid();
        s.firmware = d.Shifter().FirmwareVersion();
        s.analogChecked = controls.GetCheck(res::id::kAnalogMode);
        // The argument picks the gain: false for H8, true for sequential.
        s.h8GainReg = d.Gains().Value(false);
        s.seqGainReg = d.Gains().Value(true);
        s.gainRegsValid = d.Gains().Valid();
        s.h8GainRead = d.Gains().Known(false);
        s.seqGainRead = d.Gains().Known(true);
        s.calib = d.Values().Calib();
        s.tune = d.Values().Tune();
        s.seqBound = d.Values().SeqBound();
        s.serialText = controls.GetText(res::id::kSerialEdit);
        return s;
    }
};

TEST_P(RegisterReplyTest, ChangesOnlyItsMember) {
    const ReplyCase& c = GetParam();
    // The H8 calibration reply is taken in the Test step and dropped in the Calibration step, so
    // adjust decides which of the two the case starts in.
    auto& b = Shifter().Serial(1).Firmware(1, 2).InStep(c.adjust ? Step::Test : Step::Calibration);
    if (c.alternative) b.Alternative();
    b.Build();
    // Taken before the reply is fed, then changed by the case. Comparing whole states also catches
    // a reply that fills its own member and another one besides.
    ReplyState expected = Snapshot();
    c.expect(expected);

    // Byte 2 of the report is the code, byte 3 the qualifier and bytes 4 to 11 the data.
    Report r = ReplyReport(c.code, c.qualifier, {c.data.begin(), c.data.end()});
    Feed(r);
    dlg->Tick();

    EXPECT_EQ(Snapshot(), expected);
    EXPECT_TRUE(State().Link().Input().Empty()) << "a reply is always taken out of the ring";
    // Every reply is printed first, handled or not.
    ASSERT_FALSE(diag.Lines().empty());
    char hex[260];
    std::snprintf(hex, sizeof hex,
                  "0x02 0x00 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X 0x%.2X "
                  "0x%.2X\n",
                  r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]);
    // The front line is compared, so building the fixture must leave no diagnostic lines behind.
    EXPECT_EQ(diag.Lines().front(), hex);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Replies, RegisterReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& p) { return std::string(p.param.name); });

class RegisterReplyLines : public ShifterFixture {
protected:
    void SetUp() override { Shifter().InStep(Step::Calibration).Build(); }
    // Goes straight to the handler, past the input ring and the tick.
    void Reply(const Report& r) { dlg->HandleRegisterReply(r.data()); }
};

TEST_F(RegisterReplyLines, HexLineThenProductIdLine) {
    Feed({2, 0x5A, 0x08, 0x81, 0x9D, 0xC1, 0, 0, 0, 0, 0xAB, 0xFF});
    dlg->Tick();
    // A handled product ID reply prints a second line after the hex one. The hex line shows byte 1
    // as received, here 0x5A.
    ASSERT_EQ(diag.Lines().size(), 2u);
    EXPECT_EQ(diag.Lines()[0], "0x02 0x5A 0x08 0x81 0x9D 0xC1 0x00 0x00 0x00 0x00 0xAB 0xFF\n");
    EXPECT_EQ(diag.Lines()[1], "Set m_wBootPID...\n");
}

TEST_F(RegisterReplyLines, ProductIdReplyChangesWhichGainCodesCount) {
    // The same 0x6F reply is dropped before the product-ID reply and taken
    // after it.
    const std::uint8_t before = State().Gains().Value(false);
    Reply(ReplyReport(0x6F, 0, {7}));
    EXPECT_EQ(State().Gains().Value(false), before);
    // Product ID 0xC19D is the alternative one, so from here on 0x6F is the H8 gain code.
    Reply(ReplyReport(0x08, 0x81, {0x9D, 0xC1}));
    Reply(ReplyReport(0x6F, 0, {7}));
    EXPECT_TRUE(State().Gains().Valid());
    EXPECT_EQ(State().Gains().Value(false), 7);
}

// The serial reply of a shifter linked without a serial number (blank).
class SerialReply : public RegisterReplyLines {
protected:
    void SetUp() override { Shifter().Serial(0).InStep(Step::Calibration).Build(); }
};

TEST_F(SerialReply, PresentSerialSetsTextByteAndRepaint) {
    ASSERT_EQ(State().SerialByte(), SERIAL_STATE_BLANK);
    const int invalidations = window.m_invalidations;
    // The bytes are the number with its low byte first: 0x06FD184B is 117250123.
    Reply(ReplyReport(0x0B, 0, {0x4B, 0x18, 0xFD, 0x06}));  // 117250123
    EXPECT_EQ(controls.GetText(res::id::kSerialEdit), "729K117B000123");
    EXPECT_EQ(State().SerialByte(), SERIAL_STATE_PRESENT);
    EXPECT_EQ(State().H8Step(), STEP_H8_CALIBRATION) << "the step stays";
    // Exactly one repaint is expected for the reply.
    EXPECT_EQ(window.m_invalidations, invalidations + 1);
}

TEST_F(SerialReply, BlankSerialEmptiesTheBox) {
    // A number of all zero bits and one of all one bits both count as blank. The old text is put
    // back each round so that the emptying shows both times.
    for (std::uint8_t fill : {0x00, 0xFF}) {
        controls.SetText(res::id::kSerialEdit, "old text");
        Reply(ReplyReport(0x0B, 0, {fill, fill, fill, fill}));
        EXPECT_EQ(controls.GetText(res::id::kSerialEdit), "") << int(fill);
        EXPECT_EQ(State().SerialByte(), SERIAL_STATE_BLANK) << int(fill);
    }
}

// A reply that comes after the shifter was pulled out.
TEST_F(RegisterReplyLines, WithoutAFoundShifterTheWordStaysClear) {
    Unplug();
    ASSERT_FALSE(State().Shifter().Found());
    // Serial number 1. The box still gets its text, but the serial byte and the step stay at none
    // because no shifter is found.
    Reply(ReplyReport(0x0B, 0, {1, 0, 0, 0}));
    EXPECT_EQ(State().SerialByte(), SERIAL_STATE_NONE);
    EXPECT_EQ(State().H8Step(), STEP_NONE);
    EXPECT_EQ(controls.GetText(res::id::kSerialEdit), "729K101A000001");
}

}  // namespace
}  // namespace korvex::testing
