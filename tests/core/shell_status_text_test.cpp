// The status line: the step, what to do next and the progress, in plain
// words, from the dialog's state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/status_text.h"
#include "support/dialog_fixture.h"

namespace korvex::testing {
namespace {

class Status : public DialogFixture {};

TEST_F(Status, TellsWhereTheUserIsAndWhatComesNext) {
    struct Row {
        const char* name;
        std::function<void(CZentraGearShiftDlg&)> setup;
        std::string text;
        bool problem;
    };
    const Row rows[] = {
        {"no shifter", [](auto&) {}, "No shifter found: connect it", false},
        {"no permission",
         [](auto& d) { d.m_strLinkProblem = "no permission to open /dev/hidraw3"; },
         "no permission to open /dev/hidraw3", true},
        {"linked, settings not read yet", [](auto&) {}, "Shifter found: reading its settings...",
         false},
        {"H8 calibration, nothing taken",
         [](auto& d) {
             d.m_dwStepStates = SERIAL_STATE_PRESENT | (STEP_H8_CALIBRATION << 16);
             d.m_gain = 0x43;
         },
         "Step 1 of 3: H8 calibration\nMove the lever through every gear, twice\n"
         "Samples taken: 0 of 8; finding the gain (Gain: 571.5 %)",
         false},
        {"H8 calibration, three samples",
         [](auto& d) {
             d.m_dwStepStates = SERIAL_STATE_PRESENT | (STEP_H8_CALIBRATION << 16);
             d.m_sampler.SetSamples(3);
             d.m_sampler.SetUpdates(3);
         },
         "Step 1 of 3: H8 calibration\nHold the lever still to finish, or go on through the "
         "gears\nSamples taken: 3 of 8",
         false},
        {"H8 test at gear 3",
         [](auto& d) {
             d.m_dwStepStates = SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16);
             d.m_nTestProgress = 2;
             d.m_nTestLine = {2, 2, 1, 0, 0, 0, 0, 0, 0, 0};
         },
         "Step 2 of 3: H8 test\nEngage gear 3, then leave it (1 of 2)\nGates passed: 2 of 8",
         false},
        {"sequential test at +",
         [](auto& d) {
             d.m_dwButtons = 0x400;
             d.m_dwStepStates = SERIAL_STATE_PRESENT | (STEP_SEQ_TEST << 8);
             d.m_nTestProgress = 9;
             d.m_nTestLine = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
         },
         "Step 2 of 3: sequential test\nPush the lever to +, then leave it (0 of 2)\n"
         "Positions passed: 1 of 2",
         false},
        {"fine-tune, edited",
         [](auto& d) {
             d.m_dwStepStates = SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16);
             d.m_tuneEditor.MarkEdited();
         },
         "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
         "Calibration stored in the shifter",
         false},
    };
    for (const Row& r : rows) {
        dlg.reset();
        auto& d = Dialog();
        if (std::string(r.name) != "no shifter" && std::string(r.name) != "no permission") {
            OpenFakeLink();
        }
        r.setup(d);
        const StatusLines s = DialogStatus(d);
        EXPECT_EQ(s.Text(), r.text) << r.name;
        EXPECT_EQ(s.problem, r.problem) << r.name;
    }
}

}  // namespace
}  // namespace korvex::testing
