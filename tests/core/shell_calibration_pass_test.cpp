// The status line before the H8 calibration's first sample, fed status
// reports as the tick hands them on: the first pass through the gears finds
// the gain, and a pass that ended without a sample says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/dialog_template.h"
#include "shell/status_text.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

const std::string kFirstPass = "Move the lever through every gear: this first pass finds the gain";
const std::string kGainChanged =
    "The gain changed during that pass, which starts the measuring over: go through every gear "
    "again";
const std::string kNoSample =
    "That pass gave no sample: push the lever fully into each gear and hold it there a moment";

struct Pass {
    int gates;              // gears 1.. then reverse engaged in order, 8 for all
    bool gainChanges;       // the shifter reports a new gain halfway
    bool toNeutral = true;  // the lever goes back to neutral at the end
};

struct Case {
    const char* name;
    std::vector<Pass> passes;
    bool adjustAfter;  // Adjust pressed after the passes
    std::string next;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CalibrationPassStatus : public ShellFixture, public ::testing::WithParamInterface<Case> {
protected:
    void Engage(int gate) {
        Handle(Status(1 << gate, 128, 128, gain));
        Advance(40);
    }
    void Run(const Pass& pass) {
        for (int gate = 0; gate < pass.gates; ++gate) {
            if (pass.gainChanges && gate == 4) {
                // A new gain, then a report while it settles: the map and
                // what was measured on it start over.
                ++gain;
                Handle(Status(1 << gate, 128, 128, gain));
                Advance(10);
            }
            Engage(gate);
        }
        if (pass.toNeutral) {
            Handle(Status(0, 128, 128, gain));
            Advance(40);
        }
    }
    int gain = 9;
};

TEST_P(CalibrationPassStatus, SaysWhatThePassDoesAndWhyItGaveNoSample) {
    const Case& c = GetParam();
    Settle();
    D().UpdateSerialByte(117250123);
    D().SetStepH8(STEP_H8_CALIBRATION);
    for (const Pass& p : c.passes) Run(p);
    if (c.adjustAfter) {
        controls.SetText(res::id::kAdjust, "Adjust");
        ASSERT_TRUE(D().OnButtonClicked(res::id::kAdjust));
    }
    const StatusLines s = DialogStatus(D());
    EXPECT_EQ(s.step, "Step 1 of 3: H8 calibration");
    EXPECT_EQ(s.next, c.next);
    EXPECT_EQ(s.progress.rfind("Samples taken: 0 of 8", 0), 0u) << s.progress;
}

INSTANTIATE_TEST_SUITE_P(
    Passes, CalibrationPassStatus,
    ::testing::Values(Case{"NoPassYet", {}, false, kFirstPass},
                      // Reverse not engaged: the pass has not ended.
                      Case{"SevenGates", {{7, true}}, false, kFirstPass},
                      // Still in reverse: its sample may yet come.
                      Case{"StillInReverse", {{8, false, false}}, false, kFirstPass},
                      Case{"FirstPassFoundTheGain", {{8, true}}, false, kGainChanged},
                      Case{"SteadyGainNoSample", {{8, true}, {8, false}}, false, kNoSample},
                      Case{"GainChangedAgain", {{8, false}, {8, true}}, false, kGainChanged},
                      Case{"AdjustStartsOver", {{8, false}}, true, kFirstPass}),
    [](const auto& p) { return std::string(p.param.name); });

// At a calibration gain the shifter's own zones may not report every gate:
// the eight zones the map shows tell that every gear was reached.
class CalibrationPassZones : public ShellFixture {};

TEST_F(CalibrationPassZones, AllEightPlacedEndThePassWithoutGateBits) {
    Settle();
    D().UpdateSerialByte(117250123);
    D().SetStepH8(STEP_H8_CALIBRATION);
    zones::ZoneSet placed{};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i].nX = 40 + 25 * static_cast<int>(i);
        placed[i].nY = i % 2 ? 60 : 190;
        placed[i].nRadius = i < 7 ? 12 : 0;  // the eighth still missing
    }
    D().Zones().Set(placed, {});
    D().SampleH8Calibration();
    Handle(Status(0, 128, 128, 9));
    EXPECT_EQ(DialogStatus(D()).next, kFirstPass);

    placed[7].nRadius = 12;
    D().Zones().Set(placed, {});
    D().SampleH8Calibration();
    ASSERT_EQ(D().Sampler().Samples(), 0);
    Handle(Status(0, 128, 128, 9));
    EXPECT_EQ(DialogStatus(D()).next, kNoSample);
}

}  // namespace
}  // namespace korvex::testing
