// The step state word and the gate test's progress, against the component
// alone.
#include <gtest/gtest.h>

#include "calibration/step_state.h"

namespace korvex::testing {
namespace {

// Puts a raw word into a fresh StepState, makes a single setter call and compares the whole word,
// so a byte changed by mistake shows too. Reading up from the low byte, the word holds the serial
// state, the sequential step, the H8 step and a mark byte. The later tests drive the gate test,
// whose progress and ten line counters are read apart from the word.
struct StepCase {
    const char* name;
    std::uint32_t before;
    bool sequential;  // SetSeq, else SetH8
    std::uint8_t step;
    std::uint32_t after;
};

// Setting one mode's step drops the other mode's step only while that is still its calibration:
// 0x000B0004 becomes 0x00000604, but 0x000D0004 becomes 0x000D0604.
const StepCase kSteps[] = {
    {"H8 step set", 0x00000004, false, STEP_H8_TEST, 0x000C0004},
    {"sequential step set", 0x00000004, true, STEP_SEQ_TEST, 0x00000704},
    {"an unfinished H8 calibration goes", 0x000B0004, true, STEP_SEQ_CALIBRATION, 0x00000604},
    {"a finished H8 step stays", 0x000D0004, true, STEP_SEQ_CALIBRATION, 0x000D0604},
    {"an unfinished sequential calibration goes", 0x00000604, false, STEP_H8_CALIBRATION,
     0x000B0004},
    {"a shifter without serial number stays", 0x00000003, false, STEP_H8_TEST, 0x00000003},
    {"the mark byte is cleared", 0xFF000004, false, STEP_H8_TEST, 0x000C0004},
};

TEST(StepState, SetsTheStepOfAModeByTheWordsRules) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        StepState s;
        s.SetWord(c.before);
        if (c.sequential) {
            s.SetSeq(c.step);
        } else {
            s.SetH8(c.step);
        }
        EXPECT_EQ(s.Word(), c.after);
    }
}

TEST(StepState, SerialStateKeepsTheSteps) {
    StepState s;
    // The low byte goes from 03 to 04 and the mark byte AA is cleared; both step bytes stay.
    s.SetWord(0xAA0D0803);
    s.SetSerialState(SERIAL_STATE_PRESENT);
    EXPECT_EQ(s.Word(), 0x000D0804u);
    EXPECT_EQ(s.H8Step(), STEP_H8_FINE_TUNE);
    EXPECT_EQ(s.SeqStep(), STEP_SEQ_FINE_TUNE);
    s.Clear();
    EXPECT_EQ(s.Word(), 0u);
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
        // Filled with ones first, so that the zeros below prove that RestartTest clears the lines
        // of both modes.
        s.FillTestLines(1);
        s.RestartTest(c.sequential);
        EXPECT_EQ(s.TestProgress(), c.start);
        for (int line : s.TestLines()) EXPECT_EQ(line, 0);

        s.PassTest(c.sequential);
        // Progress ends one past the last line passed.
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
    // The release must not count: the line reaches 2 only with the next press, and that second
    // edge moves the test on to gate 1.
    s.GateStep(0x00, 0x01);
    s.GateStep(0x01, 0x00);
    EXPECT_EQ(s.TestLines()[0], 2);
    EXPECT_EQ(s.TestProgress(), 1);
}

}  // namespace
}  // namespace korvex::testing
