// The status line claims only the stores that were made: Skip on the
// calibration and on the test writes nothing, a calibration run's store does.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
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
    QTest::qWait(300);
    EXPECT_EQ(shifter->Stored().h8 != before.h8, c.written);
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

}  // namespace
}  // namespace korvex::qtwin
