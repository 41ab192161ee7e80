// The status line: the step, what to do next and the progress, in plain
// words, from the dialog's state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/status_text.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

class Status : public DialogFixture {};

const std::string kTuneKeys = "Keys: Tab picks a line, arrows move it, Enter applies";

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
         [](auto& d) { d.Shifter().SetLinkProblem("no permission to open /dev/hidraw3"); },
         "no permission to open /dev/hidraw3", true},
        {"linked, settings not read yet", [](auto&) {}, "Shifter found: reading its settings...",
         false},
        {"H8 calibration, nothing taken",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_CALIBRATION << 16));
             d.Intensity().SetGain(0x43);
         },
         "Step 1 of 3: H8 calibration\nMove the lever through every gear, twice\n"
         "Samples taken: 0 of 8; finding the gain (Gain: 571.5 %)",
         false},
        {"H8 calibration, three samples",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_CALIBRATION << 16));
             d.Sampler().SetSamples(3);
             d.Sampler().SetUpdates(3);
         },
         "Step 1 of 3: H8 calibration\nHold the lever still to finish, or go on through the "
         "gears\nSamples taken: 3 of 8",
         false},
        {"H8 test at gear 3",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_TEST << 16));
             d.Steps().SetTestProgress(2);
             d.Steps().SetTestLines({2, 2, 1, 0, 0, 0, 0, 0, 0, 0});
         },
         "Step 2 of 3: H8 test\nEngage gear 3, then leave it (1 of 2)\nGates passed: 2 of 8",
         false},
        {"sequential test at +",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_TEST << 8));
             d.Steps().SetTestProgress(9);
             d.Steps().SetTestLines({0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
         },
         "Step 2 of 3: sequential test\nPush the lever to +, then leave it (0 of 2)\n"
         "Positions passed: 1 of 2",
         false},
        {"fine-tune, edited",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16));
             d.TuneEditor().MarkEdited();
         },
         "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
         "The moved lines are not stored yet\n" +
             kTuneKeys,
         false},
        // Lines moved after an Apply are not in the shifter: nothing may say
        // the fine-tune is saved.
        {"fine-tune, edited after a save",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_FINE_TUNE << 8));
             d.Lever().SetButtons(0x400);
             d.TuneEditor().MarkSaved();
             d.TuneEditor().MarkEdited();
         },
         "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
         "The moved lines are not stored yet\n" +
             kTuneKeys,
         false},
        {"fine-tune, saved",
         [](auto& d) {
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16));
             d.TuneEditor().MarkSaved();
         },
         "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
         "Fine-tune saved in the shifter\n" +
             kTuneKeys,
         false},
        // A mode change clears the serial byte with the step word; the new
        // mode's steps run on and the status follows them.
        {"after a mode change",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(STEP_SEQ_CALIBRATION << 8);
             d.Intensity().SetGain(0x43);
         },
         "Step 1 of 3: sequential calibration\n"
         "Push the lever to - and to + a few times, then let it rest\n"
         "Pushes seen: 0 to -, 0 to +; finding the gain (Gain: 571.5 %)",
         false},
        {"sequential calibration, pushed both ways",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_CALIBRATION << 8));
             d.Intensity().SetGain(9);
             for (int y : {128, 170, 128, 180, 128, 80}) d.SequentialCapture(128, y);
         },
         "Step 1 of 3: sequential calibration\n"
         "Let the lever rest to finish, or push it again\n"
         "Pushes seen: 2 to -, 1 to +; finding the gain (Gain: 100.0 %)",
         false},
        // Pushes to one side only: the other side is still to come.
        {"sequential calibration, pushed to - only",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_CALIBRATION << 8));
             d.Intensity().SetGain(9);
             for (int y : {128, 170, 128, 180, 128}) d.SequentialCapture(128, y);
         },
         "Step 1 of 3: sequential calibration\n"
         "Push the lever to - and to + a few times, then let it rest\n"
         "Pushes seen: 2 to -, 0 to +; finding the gain (Gain: 100.0 %)",
         false},
        {"sequential calibration, pushed to + only",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_CALIBRATION << 8));
             d.Intensity().SetGain(9);
             for (int y : {128, 80, 128}) d.SequentialCapture(128, y);
         },
         "Step 1 of 3: sequential calibration\n"
         "Push the lever to - and to + a few times, then let it rest\n"
         "Pushes seen: 0 to -, 1 to +; finding the gain (Gain: 100.0 %)",
         false},
        // The capture started over (a gain change): its pushes count again.
        {"sequential calibration, capture started over",
         [](auto& d) {
             d.Lever().SetButtons(0x400);
             d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_SEQ_CALIBRATION << 8));
             d.Intensity().SetGain(9);
             for (int y : {128, 170, 128, 80}) d.SequentialCapture(128, y);
             d.SeqTravel().Restart();
         },
         "Step 1 of 3: sequential calibration\n"
         "Push the lever to - and to + a few times, then let it rest\n"
         "Pushes seen: 0 to -, 0 to +; finding the gain (Gain: 100.0 %)",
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

class StatusAcrossAModeChange : public ShellFixture {};

TEST_F(StatusAcrossAModeChange, FollowsTheNewModesSteps) {
    Settle();
    D().UpdateSerialByte(117250123);
    D().SetStepH8(STEP_H8_CALIBRATION);
    ASSERT_EQ(DialogStatus(D()).step, "Step 1 of 3: H8 calibration");

    // The switch flips to sequential: a report with bit 10.
    Advance(1000);
    Handle(Status(0x400, 128, 128, 9));
    EXPECT_EQ(DialogStatus(D()).step, "Step 1 of 3: sequential calibration");

    // Its calibration is taken (the serial byte still 0): the test follows.
    D().Values().SetSeqBound({168, 72});
    D().SetStepSeq(STEP_SEQ_TEST);
    D().Steps().SetTestProgress(8);
    EXPECT_EQ(DialogStatus(D()).step, "Step 2 of 3: sequential test");
}

}  // namespace
}  // namespace korvex::testing
