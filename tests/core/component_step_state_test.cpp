// The step state word and the gate test's progress, against the component
// alone.
#include <gtest/gtest.h>

#include "calibration/step_state.h"

namespace korvex::testing {
namespace {

// A word as the steps' own rules leave it.
struct Steps {
    std::uint8_t serial = SERIAL_STATE_PRESENT;
    std::uint8_t seq = STEP_NONE;
    std::uint8_t h8 = STEP_NONE;
};
StepState Made(const Steps& w) {
    StepState s;
    s.SetSerialState(SERIAL_STATE_PRESENT);
    if (w.h8 != STEP_NONE) s.SetH8(w.h8);
    if (w.seq != STEP_NONE) s.SetSeq(w.seq);
    s.SetSerialState(w.serial);
    return s;
}

struct StepCase {
    const char* name;
    Steps before;
    bool sequential;  // SetSeq, else SetH8
    std::uint8_t step;
    Steps after;
};

const StepCase kSteps[] = {
    {"H8 step set", {}, false, STEP_H8_TEST, {.h8 = STEP_H8_TEST}},
    {"sequential step set", {}, true, STEP_SEQ_TEST, {.seq = STEP_SEQ_TEST}},
    {"an unfinished H8 calibration goes",
     {.h8 = STEP_H8_CALIBRATION},
     true,
     STEP_SEQ_CALIBRATION,
     {.seq = STEP_SEQ_CALIBRATION}},
    {"a finished H8 step stays",
     {.h8 = STEP_H8_FINE_TUNE},
     true,
     STEP_SEQ_CALIBRATION,
     {.seq = STEP_SEQ_CALIBRATION, .h8 = STEP_H8_FINE_TUNE}},
    {"an unfinished sequential calibration goes",
     {.seq = STEP_SEQ_CALIBRATION},
     false,
     STEP_H8_CALIBRATION,
     {.h8 = STEP_H8_CALIBRATION}},
    {"a shifter without serial number stays",
     {.serial = SERIAL_STATE_BLANK},
     false,
     STEP_H8_TEST,
     {.serial = SERIAL_STATE_BLANK}},
};

TEST(StepState, SetsTheStepOfAModeByTheWordsRules) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        StepState s = Made(c.before);
        if (c.sequential) {
            s.SetSeq(c.step);
        } else {
            s.SetH8(c.step);
        }
        EXPECT_EQ(s.SerialByte(), c.after.serial);
        EXPECT_EQ(s.SeqStep(), c.after.seq);
        EXPECT_EQ(s.H8Step(), c.after.h8);
    }
}

TEST(StepState, SerialStateKeepsTheSteps) {
    StepState s =
        Made({.serial = SERIAL_STATE_BLANK, .seq = STEP_SEQ_FINE_TUNE, .h8 = STEP_H8_FINE_TUNE});
    s.SetSerialState(SERIAL_STATE_PRESENT);
    EXPECT_EQ(s.SerialByte(), SERIAL_STATE_PRESENT);
    EXPECT_EQ(s.H8Step(), STEP_H8_FINE_TUNE);
    EXPECT_EQ(s.SeqStep(), STEP_SEQ_FINE_TUNE);
    s.Clear();
    EXPECT_EQ(s.SerialByte(), SERIAL_STATE_NONE);
    EXPECT_EQ(s.SeqStep(), STEP_NONE);
    EXPECT_EQ(s.H8Step(), STEP_NONE);
}

// The word is a file format (the golden logs' m_dwStepStates): byte 0 the
// serial state, byte 1 the sequential step, byte 2 the H8 step, byte 3
// never set; a word put whole (as the fuzz harness puts it) loses byte 3
// at its next change.
TEST(StepState, TheWordsLayoutIsTheLogsOne) {
    EXPECT_EQ(Made({.seq = STEP_SEQ_FINE_TUNE, .h8 = STEP_H8_FINE_TUNE}).Word(), 0x000D0804u);
    struct Mark {
        std::uint32_t put;
        bool serial;  // SetSerialState, else SetH8
        std::uint32_t after;
    };
    for (const Mark m : {Mark{0xFF000004, false, 0x000C0004}, Mark{0xFF000003, false, 0x00000003},
                         Mark{0x12000000, true, 0x00000004}}) {
        StepState s;
        s.SetWord(m.put);
        if (m.serial) {
            s.SetSerialState(SERIAL_STATE_PRESENT);
        } else {
            s.SetH8(STEP_H8_TEST);
        }
        EXPECT_EQ(s.Word(), m.after) << std::hex << m.put;
    }
}

TEST(StepState, TestProgressStartsPassesAndResetsPerMode) {
    struct Case {
        bool sequential;
        int start;
        int passed;
        int firstLine, lastLine;  // the lines a skip passes
    };
    for (const Case c : {Case{false, 0, 8, 0, 7}, Case{true, 8, 10, 8, 9}}) {
        SCOPED_TRACE(c.sequential ? "sequential" : "H8");
        StepState s;
        s.FillTestLines(1);
        s.RestartTest(c.sequential);
        EXPECT_EQ(s.TestProgress(), c.start);
        for (int line : s.TestLines()) EXPECT_EQ(line, 0);

        s.PassTest(c.sequential);
        EXPECT_EQ(s.TestProgress(), c.passed);
        for (int i = 0; i < 10; ++i) {
            const bool passedLine = i >= c.firstLine && i <= c.lastLine;
            EXPECT_EQ(s.TestLines()[static_cast<std::size_t>(i)], passedLine ? 2 : 0) << i;
        }

        s.ResetTestProgress();
        EXPECT_EQ(s.TestProgress(), -1);
        for (int line : s.TestLines()) EXPECT_EQ(line, 0);
    }
}

TEST(StepState, GateStepCountsRisingEdgesOfTheGateUnderTest) {
    StepState s;
    s.RestartTest(false);  // gate 0 (gear 1) under test
    s.GateStep(0x01, 0x00);
    EXPECT_EQ(s.TestLines()[0], 1);
    s.GateStep(0x01, 0x01);  // held: no new edge
    EXPECT_EQ(s.TestLines()[0], 1);
    s.GateStep(0x00, 0x01);
    s.GateStep(0x01, 0x00);
    EXPECT_EQ(s.TestLines()[0], 2);
    EXPECT_EQ(s.TestProgress(), 1);
}

}  // namespace
}  // namespace korvex::testing
