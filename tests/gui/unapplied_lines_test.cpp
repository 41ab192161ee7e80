// Closing the window with boundary lines moved but not applied asks first:
// Apply stores them and closes, Discard closes without them, Stay keeps the
// window and the link as they were. A signal closes without asking.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>

#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

struct Case {
    const char* name;
    std::optional<UnappliedLines> answer;  // none: closed without asking
    bool closes;
    bool stored;  // the moved line reaches the shifter
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UnappliedLinesOnClose : public ::testing::TestWithParam<Case> {
protected:
    UnappliedLinesOnClose() : host(clock) {
        shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        host.Add(shifter);
    }
    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
};

TEST_P(UnappliedLinesOnClose, AsksAndDoesWhatTheUserChose) {
    const Case& c = GetParam();
    const int before = shifter->Stored().h8[2];  // boundary 1-3
    RecordingDiagnostics diag;
    DesktopSession session(&host, diag, SessionOptions{}, &clock);
    ShifterWindow& w = session.Window();
    w.show();
    CZentraGearShiftDlg& d = session.Dialog();
    // Skip calibration and test, then move 1-3 ten units up.
    ASSERT_NO_FATAL_FAILURE(testing::WalkIntoH8FineTune(w, d, before));
    ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));

    int asked = 0;
    w.SetUnappliedQuestion([&] {
        ++asked;
        return c.answer.value_or(UnappliedLines::Stay);
    });
    if (c.answer) {
        w.close();
        EXPECT_EQ(asked, 1);
    } else {
        w.CloseWithoutAsking();
        EXPECT_EQ(asked, 0);
    }
    EXPECT_EQ(d.Closed(), c.closes);
    EXPECT_EQ(d.LinkOpen(), !c.closes);
    EXPECT_EQ(shifter->Stored().h8[2], c.stored ? before + 10 : before);
    if (c.closes) {
        EXPECT_FALSE(shifter->ModeSwitchOn());  // the link closed properly
    } else {
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(d.TuneEditor().Edited());  // the moved line still waits
        w.SetUnappliedQuestion([] { return UnappliedLines::Discard; });
        w.close();
        EXPECT_TRUE(d.Closed());
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, UnappliedLinesOnClose,
                         ::testing::Values(Case{"Apply", UnappliedLines::Apply, true, true},
                                           Case{"Discard", UnappliedLines::Discard, true, false},
                                           Case{"Stay", UnappliedLines::Stay, false, false},
                                           Case{"Signal", std::nullopt, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::qtwin
