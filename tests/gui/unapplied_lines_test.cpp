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
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
    QTest::qWait(400);  // past the capture restart, which would undo a Skip
    // Skip calibration and test, then move 1-3 (line 5) ten units up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.GetText(res::id::kAdjust) == "Skip"; }, 5000));
    QTest::mouseClick(w.Control(res::id::kAdjust), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.m_nTune[7] == before; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.GetText(res::id::kReTest) == "Skip"; }, 5000));
    QTest::mouseClick(w.Control(res::id::kReTest), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_FINE_TUNE; }, 5000));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&w, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(d.m_tuneEditor.SelectedLine(), 5);
    QTest::keyClick(&w, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(d.m_nTune[7], before + 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsEnabled(res::id::kApply); }, 5000));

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
        EXPECT_TRUE(d.m_tuneEditor.Edited());  // the moved line still waits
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
