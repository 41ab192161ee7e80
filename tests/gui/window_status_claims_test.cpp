// The status line claims only the stores that were made: Skip on the
// calibration and on the test writes nothing, a calibration run's store does.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

struct Case {
    const char* name;
    std::function<void(CZentraGearShiftDlg&)> then;  // after Skip, Skip
    const char* says;
    bool written;  // the shifter's stored values changed
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StatusClaims : public testing::OneShifterWindow, public ::testing::TestWithParam<Case> {};

TEST_P(StatusClaims, SayWhatTheShifterHolds) {
    const Case& c = GetParam();
    const sim::StoredValues before = shifter->Stored();
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune());
    ShifterWindow& w = Window();
    c.then(Dialog());
    w.AfterDialogEvent();
    const std::string status = w.StatusText().toStdString();
    EXPECT_NE(status.find(c.says), std::string::npos) << status;
    if (!c.written) {
        EXPECT_EQ(status.find("stored in the shifter"), std::string::npos) << status;
    }
    // What the line says agrees with what the shifter was given.
    if (c.written) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8 != before.h8; }, 5000));
    } else {
        ASSERT_NO_FATAL_FAILURE(testing::WaitForTheTicksAfter(*shifter, Dialog()));
        EXPECT_EQ(shifter->Stored().h8, before.h8);
    }
}

const Case kCases[] = {
    {"SkipSkip", [](CZentraGearShiftDlg&) {},
     "Nothing was written: the shifter keeps the calibration it held", false},
    // A calibration run's eighth sample stores what it measured.
    {"CalibrationStored",
     [](CZentraGearShiftDlg& d) {
         d.Values().SetCalib({180, 80, 160, 120, 75, 155, 115, 65});
         d.StoreH8Calibration();
     },
     "Calibration stored in the shifter", true},
};

INSTANTIATE_TEST_SUITE_P(Walks, StatusClaims, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The H8 calibration as the user meets it: the status line names the first
// pass through the gears as the one that finds the gain, and keeps saying
// the gain is being found while a quick pass keeps changing it.
class GainPass : public testing::OneShifterWindow, public ::testing::Test {};

TEST_F(GainPass, IsNamedInTheStatusLine) {
    const std::string firstPass =
        "Move the lever through every gear: this first pass finds the gain";
    session = std::make_unique<DesktopSession>(&host, diag, SessionOptions{}, &clock);
    ShifterWindow& w = Window();
    w.show();
    CZentraGearShiftDlg& d = Dialog();
    const auto status = [&] {
        w.AfterDialogEvent();
        return w.StatusText().toStdString();
    };
    // The link has started its calibration run once the serial number is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status().find(firstPass) != std::string::npos; }, 5000))
        << status();

    // Each end the lever reaches lowers the gain, which starts the
    // measuring over: no sample, and the line still names the gain search.
    for (const char* gate : {"1", "2", "3", "4", "5", "6", "7", "R"}) {
        ASSERT_TRUE(shifter->MoveLeverToGate(gate, 150));
        QTest::qWait(300);
        ASSERT_TRUE(shifter->MoveLeverToGate("N", 150));
        QTest::qWait(200);
    }
    ASSERT_EQ(d.H8Step(), STEP_H8_CALIBRATION);
    ASSERT_EQ(d.Sampler().Samples(), 0);
    const std::string after = status();
    EXPECT_TRUE(after.find(firstPass) != std::string::npos ||
                after.find("The gain changed during that pass") != std::string::npos)
        << after;
    EXPECT_NE(after.find("Samples taken: 0 of 8; finding the gain"), std::string::npos) << after;
    EXPECT_EQ(after.find("twice"), std::string::npos) << after;
}

}  // namespace
}  // namespace korvex::qtwin
