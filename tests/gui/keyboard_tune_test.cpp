// Fine-tuning from the keyboard in the Qt window: Tab and arrows select a
// line, arrows move it under the drag's limit rules, Enter presses Apply,
// Escape drops the selection.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "desktop/desktop_session.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"

namespace korvex::qtwin {
namespace {

class KeyboardTune : public ::testing::Test {
protected:
    KeyboardTune() {
        session =
            std::make_unique<DesktopSession>(nullptr, diag, SessionOptions{}, &clock, &timers);
    }
    CZentraGearShiftDlg& Dlg() { return session->Dialog(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(&session->Window(), key, mods);
    }
    void H8FineTune() {
        Dlg().m_dwStepStates = static_cast<std::uint32_t>(STEP_H8_FINE_TUNE) << 16;
        // Tune order: even limit, odd limit, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3.
        Dlg().m_nTune = {86, 170, 70, 110, 150, 70, 110, 150};
    }

    ManualClock clock;
    ManualTimers timers;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(KeyboardTune, TabSelectsArrowsMoveWithinTheLimitRules) {
    H8FineTune();
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 0);
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 1);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 0);
    EXPECT_FALSE(d.m_tuneEditor.Edited());

    // Line 0 (6-R) lies at x = 275 - value: left raises the value.
    Key(Qt::Key_Left);
    EXPECT_EQ(d.m_nTune[2], 71);
    EXPECT_TRUE(d.m_tuneEditor.Edited());
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(d.m_nTune[2], 81);
    // 4-6 holds 110: 6-R stops 10 below it, as in a drag.
    Key(Qt::Key_Left, Qt::ShiftModifier, 5);
    EXPECT_EQ(d.m_nTune[2], 100);
    Key(Qt::Key_Right, Qt::ShiftModifier, 20);
    EXPECT_EQ(d.m_nTune[2], 10);
    // An arrow across a vertical line does not move it.
    Key(Qt::Key_Up);
    EXPECT_EQ(d.m_nTune[2], 10);
    // Its neighbours never moved.
    EXPECT_EQ(d.m_nTune[3], 110);
    EXPECT_EQ(d.m_nTune[4], 150);
}

TEST_F(KeyboardTune, UpAndDownSelectAndMoveTheLimits) {
    H8FineTune();
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Down);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 6);  // the even limit, drawn across the map
    EXPECT_EQ(d.m_nTune[0], 86);
    Key(Qt::Key_Up);
    EXPECT_EQ(d.m_nTune[0], 87);
    // The even limit stays 10 below the odd limit (170).
    Key(Qt::Key_Up, Qt::ShiftModifier, 10);
    EXPECT_EQ(d.m_nTune[0], 160);
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 7);
    Key(Qt::Key_Up, Qt::ShiftModifier, 10);
    EXPECT_EQ(d.m_nTune[1], 245);
}

TEST_F(KeyboardTune, EscapeDropsTheSelectionAndEnterPressesApply) {
    H8FineTune();
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Escape);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), -1);
    EXPECT_FALSE(d.Closed());
    // With Apply disabled Enter presses nothing.
    d.m_ports.controls.Enable(res::id::kApply, false);
    Key(Qt::Key_Return);
    EXPECT_FALSE(d.m_tuneEditor.Saved());
    d.m_ports.controls.Enable(res::id::kApply, true);
    Key(Qt::Key_Return);
    EXPECT_TRUE(d.m_tuneEditor.Saved());
    // Apply took the edited values into the stored set (device order: 6-R
    // is the last value).
    EXPECT_EQ(d.m_nCalib[7], 80);
    EXPECT_FALSE(d.m_tuneEditor.Edited());
}

TEST_F(KeyboardTune, SequentialBoundariesKeepTheirGap) {
    CZentraGearShiftDlg& d = Dlg();
    d.m_dwStepStates = static_cast<std::uint32_t>(STEP_SEQ_FINE_TUNE) << 8;
    d.m_nSeqBound = {168, 72};
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), 1);  // up
    Key(Qt::Key_Left, Qt::ShiftModifier, 20);
    EXPECT_EQ(d.m_nSeqBound[1], 158);  // down - 10
    EXPECT_EQ(d.m_nSeqBound[0], 168);
}

TEST_F(KeyboardTune, OutsideAFineTuneStepKeysChangeNothing) {
    CZentraGearShiftDlg& d = Dlg();
    d.m_dwStepStates = static_cast<std::uint32_t>(STEP_H8_TEST) << 16;
    d.m_nTune = {86, 170, 70, 110, 150, 70, 110, 150};
    const auto before = d.m_nTune;
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(d.m_tuneEditor.SelectedLine(), -1);
    EXPECT_EQ(d.m_nTune, before);
    EXPECT_FALSE(d.m_tuneEditor.Edited());
}

}  // namespace
}  // namespace korvex::qtwin
