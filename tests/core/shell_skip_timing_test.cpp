// A Skip takes the shifter's stored calibration; what the link start set in
// motion before it (the capture restart 300 ms after its intensity, the gain
// change the Skip's own live gain restore brings) must not throw those values
// away, whichever comes first, the timer or the user's next click. Virtual
// time: the moments are exact, as a slow machine could make them.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "link/calibration_backups.h"
#include "res/dialog_template.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

constexpr int kProgramGain = 0x43;  // the gain code of the link start's intensity 44
constexpr int kStoredGain = 9;
// The shifter's stored H8 block (device order); boundary 1-3 is Tune()[7].
constexpr std::array<std::uint8_t, 8> kStoredH8{170, 86, 150, 110, 70, 150, 110, 70};

// Keeps nothing: a store waits for a backup of the shifter's present values,
// so every Apply with these backups is refused.
class NoBackups final : public CalibrationBackups {
public:
    BackupKept Keep(const ShifterRecord&) override {
        BackupKept k;
        k.problem = "no room";
        return k;
    }
    std::optional<BackupFound> Previous(const ShifterRecord&) override { return std::nullopt; }
};

class SkipTiming : public ShellFixture {
protected:
    // The link starts (its timer fired), the blocks it reads come back and
    // the first ticks show the H8 calibration step.
    void StartLink() {
        D().OnTimer(kTimerLinkStart);
        Feed(StoredBlock());
        Feed(Reply(0x86, 0, {168, 72}));
        RunFor(100);
        ASSERT_EQ(D().H8Step(), STEP_H8_CALIBRATION);
    }
    // Clicks a button with the caption the last tick gave it.
    void Click(int id, const std::string& caption) {
        ASSERT_EQ(controls.GetText(id), caption);
        D().OnButtonClicked(id);
    }
    // Runs until a tick has taken everything in the input ring, and no further.
    void TickTakes(const Report& report) {
        Feed(report);
        for (int ms = 0; !D().Link().Input().Empty(); ++ms) {
            ASSERT_LT(ms, 1000) << "no tick took the report";
            RunFor(1);
        }
    }
    Report StoredBlock() const { return Reply(0x7E, 0, {kStoredH8.begin(), kStoredH8.end()}); }
    void ExpectTheSkipHolds(std::uint8_t step) {
        EXPECT_EQ(D().Sampler().Samples(), 8);
        EXPECT_EQ(D().H8Step(), step);
        EXPECT_EQ(D().Values().Calib()[0], kStoredH8[0]);
    }
};

TEST_F(SkipTiming, ACaptureRestartDueAfterTheSkipLeavesTheStoredCalibration) {
    ASSERT_NO_FATAL_FAILURE(StartLink());
    // The restart of the link start's intensity falls due 300 ms after it,
    // here inside the Skip's own pause before its reads.
    ASSERT_TRUE(timers.Running(kTimerCaptureRestart));
    ASSERT_NO_FATAL_FAILURE(Click(res::id::kAdjust, "Skip"));
    ASSERT_NO_FATAL_FAILURE(TickTakes(StoredBlock()));
    RunFor(1000);
    ASSERT_NO_FATAL_FAILURE(ExpectTheSkipHolds(STEP_H8_TEST));
    EXPECT_EQ(controls.GetText(res::id::kAdjust), "Adjust");
}

struct ApplyCase {
    const char* name;
    bool refused;  // no backup could be kept: nothing is stored
};
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class SkipThenQuickApply : public SkipTiming, public ::testing::WithParamInterface<ApplyCase> {};

// The user skips calibration and test, moves a line and applies before the
// tick that ends the gain change's settling: the reports of that tick must
// not be taken for a new calibration run.
TEST_P(SkipThenQuickApply, KeepsTheStoredCalibrationWhileTheGainSettles) {
    NoBackups none;
    if (GetParam().refused) D().SetBackups(&none);
    ASSERT_NO_FATAL_FAILURE(StartLink());
    ASSERT_NO_FATAL_FAILURE(Click(res::id::kAdjust, "Skip"));
    ASSERT_NO_FATAL_FAILURE(TickTakes(StoredBlock()));
    RunFor(100);  // past the link start's skip window
    // A report the reader took before the live gain restore reached the
    // shifter: the program's own gain.
    ASSERT_NO_FATAL_FAILURE(TickTakes(Status(0, 128, 115, kProgramGain)));
    ASSERT_NO_FATAL_FAILURE(Click(res::id::kReTest, "Skip"));
    // The restored gain comes in the tick that shows the fine-tune step.
    ASSERT_NO_FATAL_FAILURE(TickTakes(Status(0, 128, 115, kStoredGain)));
    ASSERT_EQ(D().H8Step(), STEP_H8_FINE_TUNE);

    for (int i = 0; i < 3; ++i) D().OnTuneKey(TuneKey::BackTab, true);
    D().OnTuneKey(TuneKey::Left, true);
    ASSERT_EQ(D().Values().Tune()[7], kStoredH8[2] + 10);
    D().OnButtonClicked(res::id::kApply);
    // Still settling: the next tick comes 40 ms after the last, the settling
    // lasts 60 ms.
    ASSERT_NO_FATAL_FAILURE(TickTakes(Status(0, 128, 115, kStoredGain)));
    RunFor(100);

    ASSERT_NO_FATAL_FAILURE(ExpectTheSkipHolds(STEP_H8_FINE_TUNE));
    EXPECT_EQ(D().Values().Tune()[7], kStoredH8[2] + 10);
    EXPECT_EQ(D().TuneEditor().Edited(), GetParam().refused);  // a refused Apply keeps the line
}

INSTANTIATE_TEST_SUITE_P(Applies, SkipThenQuickApply,
                         ::testing::Values(ApplyCase{"Stored", false}, ApplyCase{"Refused", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::testing
