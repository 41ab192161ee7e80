// The status line: the step, what to do next and the progress, in plain
// words, from the dialog's state. Each state is reached by the events that
// lead there: the shifter linked and answered, its lever reports, the
// user's clicks and keys.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "res/dialog_template.h"
#include "shell/status_text.h"
#include "support/faulty_hosts.h"
#include "support/shifter_fixture.h"

namespace korvex::testing {
namespace {

// This is the last line of the three fine-tune texts below.
const std::string kTuneKeys = "Keys: Tab picks a line, arrows move it, Enter applies";

// The lever's travel in the sequential mode: to - is down the map, to + up.
constexpr int kSeqMinus1 = 170;
constexpr int kSeqMinus2 = 180;
constexpr int kSeqPlus = 80;
// The button bit of the sequential - position.
constexpr int kSeqMinusGate = 8;

class Status : public ShifterFixture {
protected:
    // The first fine-tune line moved one step with the keys.
    void MoveALine() {
        ASSERT_TRUE(dlg->OnTuneKey(TuneKey::Tab, false));
        ASSERT_TRUE(dlg->OnTuneKey(TuneKey::Left, false));
        ASSERT_TRUE(dlg->OnTuneKey(TuneKey::Up, false));
    }
    // The moved lines applied and the store answered.
    void Apply() { Click(res::id::kApply); }
    void SeqLever(int y) { Lever(kRest, y); }
};

TEST_F(Status, WithoutALinkTellsWhatToDo) {
    Dialog();
    StatusLines s = DialogStatus(*dlg);
    EXPECT_EQ(s.Text(), "No shifter found: connect it");
    EXPECT_FALSE(s.problem);

    OpenFakeLink();
    s = DialogStatus(*dlg);
    EXPECT_EQ(s.Text(), "Shifter found: reading its settings...");
    EXPECT_FALSE(s.problem);
}

TEST_F(Status, ShowsAShifterThisUserMayNotOpenAsAProblem) {
    DeniedHost denied;
    hid = &denied;
    Dialog().DetectDevice();
    const StatusLines s = DialogStatus(*dlg);
    EXPECT_NE(s.Text().find("this user may not open it"), std::string::npos) << s.Text();
    EXPECT_TRUE(s.problem);
}

class StatusText;
struct Row {
    const char* name;
    std::function<void(StatusText&)> reach;
    std::string text;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class StatusText : public Status, public ::testing::WithParamInterface<Row> {
public:
    // The steps are public to the rows.
    using Status::Apply;
    using Status::Click;
    using Status::Device;
    using Status::Gates;
    using Status::Lever;
    using Status::MoveALine;
    using Status::Rest;
    using Status::SeqLever;
    using Status::Shifter;
    using Status::SwitchModeSettled;
    CZentraGearShiftDlg& D() { return *dlg; }
};

TEST_P(StatusText, TellsWhereTheUserIsAndWhatComesNext) {
    const Row& r = GetParam();
    r.reach(*this);
    const StatusLines s = DialogStatus(*dlg);
    EXPECT_EQ(s.Text(), r.text);
    EXPECT_FALSE(s.problem);
}

const std::string kFineTuneIdle =
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n";

// The mode's fine-tune reached by Skip, then the calibration's origin as the
// store's outcome or a restore leaves it.
std::function<void(StatusText&)> FineTuneFrom(bool sequential, CalibrationSource source) {
    return [=](StatusText& f) {
        auto& b = f.Shifter().InStep(Step::FineTune);
        if (sequential) b.Sequential();
        b.Build();
        f.D().SetSource(sequential, source);
    };
}

const Row kRows[] = {
    {"H8CalibrationNothingTaken",
     [](StatusText& f) { f.Shifter().Gain(0x43).InStep(Step::Calibration).Build(); },
     "Step 1 of 3: H8 calibration\nMove the lever through every gear: this first pass finds "
     "the gain\nSamples taken: 0 of 8; finding the gain (Gain: 571.5 %)"},
    {"H8TestAtGear3",
     [](StatusText& f) {
         f.Shifter().InStep(Step::Test).Build();
         f.Gates({0, 0, 1, 1, 2});
     },
     "Step 2 of 3: H8 test\nEngage gear 3, then leave it (1 of 2)\nGates passed: 2 of 8"},
    {"SequentialTestAtPlus",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::Test).Build();
         f.Gates({kSeqMinusGate, kSeqMinusGate});
     },
     "Step 2 of 3: sequential test\nPush the lever to +, then leave it (0 of 2)\n"
     "Positions passed: 1 of 2"},
    {"FineTuneEdited",
     [](StatusText& f) {
         f.Shifter().InStep(Step::FineTune).Build();
         f.MoveALine();
     },
     "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
     "The moved lines are not stored yet\n" +
         kTuneKeys},
    // Lines moved after an Apply are not in the shifter: nothing may say
    // the fine-tune is saved.
    {"FineTuneEditedAfterASave",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::FineTune).Build();
         f.MoveALine();
         f.Apply();
         f.MoveALine();
     },
     "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
     "The moved lines are not stored yet\n" +
         kTuneKeys},
    {"FineTuneSaved",
     [](StatusText& f) {
         f.Shifter().InStep(Step::FineTune).Build();
         f.MoveALine();
         f.Apply();
     },
     "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
     "Fine-tune saved in the shifter\n" +
         kTuneKeys},
    // Only a store that was made is claimed: Skip writes nothing.
    {"FineTuneCalibrationSkipped",
     [](StatusText& f) {
         f.Shifter().InStep(Step::FineTune).Build();
         f.D().SetSource(true, CalibrationSource::Stored);  // the other mode's
     },
     "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
     "Nothing was written: the shifter keeps the calibration it held\n" +
         kTuneKeys},
    // A mode change clears the serial byte with the step word; the new
    // mode's steps run on and the status follows them.
    {"AfterAModeChange",
     [](StatusText& f) {
         f.Shifter().Gain(0x43).InStep(Step::Calibration).Build();
         f.SwitchModeSettled(true);
     },
     "Step 1 of 3: sequential calibration\n"
     "Push the lever to - and to + a few times, then let it rest\n"
     "Pushes seen: 0 to -, 0 to +; finding the gain (Gain: 571.5 %)"},
    {"SequentialCalibrationPushedBothWays",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::Calibration).Build();
         for (int y : {128, kSeqMinus1, 128, kSeqMinus2, 128, kSeqPlus}) f.SeqLever(y);
     },
     "Step 1 of 3: sequential calibration\n"
     "Let the lever rest to finish, or push it again\n"
     "Pushes seen: 2 to -, 1 to +; finding the gain (Gain: 100.0 %)"},
    // Pushes to one side only: the other side is still to come.
    {"SequentialCalibrationPushedToMinusOnly",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::Calibration).Build();
         for (int y : {128, kSeqMinus1, 128, kSeqMinus2, 128}) f.SeqLever(y);
     },
     "Step 1 of 3: sequential calibration\n"
     "Push the lever to - and to + a few times, then let it rest\n"
     "Pushes seen: 2 to -, 0 to +; finding the gain (Gain: 100.0 %)"},
    {"SequentialCalibrationPushedToPlusOnly",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::Calibration).Build();
         for (int y : {128, kSeqPlus, 128}) f.SeqLever(y);
     },
     "Step 1 of 3: sequential calibration\n"
     "Push the lever to - and to + a few times, then let it rest\n"
     "Pushes seen: 0 to -, 1 to +; finding the gain (Gain: 100.0 %)"},
    // The capture started over (a gain change): its pushes count again.
    {"SequentialCalibrationCaptureStartedOver",
     [](StatusText& f) {
         f.Shifter().Sequential().InStep(Step::Calibration).Build();
         for (int y : {128, kSeqMinus1, 128, kSeqPlus}) f.SeqLever(y);
         f.Device().SetGain(10);
         f.SeqLever(128);
         f.SeqLever(128);
         f.Device().SetGain(9);
         f.SeqLever(128);
         f.SeqLever(128);
     },
     "Step 1 of 3: sequential calibration\n"
     "Push the lever to - and to + a few times, then let it rest\n"
     "Pushes seen: 0 to -, 0 to +; finding the gain (Gain: 100.0 %)"},
    // Where the calibration came from: the source set as the store's
    // outcome or a restore leaves it (a store refused for want of a backup
    // leaves the shifter as it was).
    {"FineTuneCalibrationMeasuredAndStored", FineTuneFrom(false, CalibrationSource::Stored),
     kFineTuneIdle + "Calibration stored in the shifter\n" + kTuneKeys},
    {"FineTuneCalibrationStoreRefused", FineTuneFrom(true, CalibrationSource::NotStored),
     kFineTuneIdle + "The calibration is not stored in the shifter\n" + kTuneKeys},
    {"FineTuneBackupRestored", FineTuneFrom(false, CalibrationSource::Restored),
     kFineTuneIdle + "The shifter holds the restored values\n" + kTuneKeys},
    {"FineTuneNothingKnownOfTheCalibration", FineTuneFrom(false, CalibrationSource::None),
     kFineTuneIdle + kTuneKeys},
    // The sampler's own counts: reaching three samples takes a fitted map.
    {"H8CalibrationThreeSamples",
     [](StatusText& f) {
         f.Shifter().InStep(Step::Calibration).Build();
         f.D().Sampler().SetSamples(3);
         f.D().Sampler().SetUpdates(3);
     },
     "Step 1 of 3: H8 calibration\nHold the lever still to finish, or go on through the "
     "gears\nSamples taken: 3 of 8"},
};
INSTANTIATE_TEST_SUITE_P(Steps, StatusText, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Status, AcrossAModeChangeFollowsTheNewModesSteps) {
    Shifter().InStep(Step::Calibration).Build();
    ASSERT_EQ(DialogStatus(*dlg).step, "Step 1 of 3: H8 calibration");

    // The switch flips to sequential; the mode change clears the serial
    // byte with the step word.
    SwitchModeSettled(true);
    EXPECT_EQ(DialogStatus(*dlg).step, "Step 1 of 3: sequential calibration");

    // Its calibration taken (pushed both ways, then a rest of more than two
    // seconds), the serial byte still 0: the test follows.
    for (int y : {kSeqMinus2, kRest, kSeqPlus}) SeqLever(y);
    for (std::uint32_t ms = 0; ms < 2500; ms += kTickMs) Rest();
    EXPECT_EQ(DialogStatus(*dlg).step, "Step 2 of 3: sequential test");
}

}  // namespace
}  // namespace korvex::testing
