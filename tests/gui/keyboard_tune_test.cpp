// Fine-tuning from the keyboard in the Qt window: Tab and arrows select a
// line, arrows move it under the drag's limit rules, Enter presses Apply,
// Escape drops the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <array>
#include <iterator>

#include "desktop/shifter_window.h"
#include "res/dialog_template.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

// A window on a simulated shifter that holds its default calibration: the
// H8 values in tune order (even limit, odd limit, 6-R, 4-6, 2-4, 5-7, 3-5,
// 1-3) are 86, 170, 70, 110, 150, 70, 110, 150; the sequential ones 168, 72.
class KeyboardTune : public korvex::testing::OneShifterWindow, public ::testing::Test {
protected:
    CZentraGearShiftDlg& Dlg() { return Dialog(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(&Window(), key, mods);
    }
    void H8FineTune() {
        ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune());
        ASSERT_NO_FATAL_FAILURE(FocusWindow());
        ASSERT_EQ(Dlg().Values().Tune(), (std::array<int, 8>{86, 170, 70, 110, 150, 70, 110, 150}));
    }
};

TEST_F(KeyboardTune, TabSelectsArrowsMoveWithinTheLimitRules) {
    ASSERT_NO_FATAL_FAILURE(H8FineTune());
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 0);
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 1);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 0);
    EXPECT_FALSE(d.TuneEditor().Edited());

    // Line 0 (6-R) lies at x = 275 - value: left raises the value.
    Key(Qt::Key_Left);
    EXPECT_EQ(d.Values().Tune()[2], 71);
    EXPECT_TRUE(d.TuneEditor().Edited());
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(d.Values().Tune()[2], 81);
    // 4-6 holds 110: 6-R stops 10 below it, as in a drag.
    Key(Qt::Key_Left, Qt::ShiftModifier, 5);
    EXPECT_EQ(d.Values().Tune()[2], 100);
    Key(Qt::Key_Right, Qt::ShiftModifier, 20);
    EXPECT_EQ(d.Values().Tune()[2], 10);
    // An arrow across a vertical line does not move it.
    Key(Qt::Key_Up);
    EXPECT_EQ(d.Values().Tune()[2], 10);
    // Its neighbours never moved.
    EXPECT_EQ(d.Values().Tune()[3], 110);
    EXPECT_EQ(d.Values().Tune()[4], 150);
}

TEST_F(KeyboardTune, UpAndDownSelectAndMoveTheLimits) {
    ASSERT_NO_FATAL_FAILURE(H8FineTune());
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Down);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 6);  // the even limit, drawn across the map
    EXPECT_EQ(d.Values().Tune()[0], 86);
    Key(Qt::Key_Up);
    EXPECT_EQ(d.Values().Tune()[0], 87);
    // The even limit stays 10 below the odd limit (170).
    Key(Qt::Key_Up, Qt::ShiftModifier, 10);
    EXPECT_EQ(d.Values().Tune()[0], 160);
    Key(Qt::Key_Tab);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 7);
    Key(Qt::Key_Up, Qt::ShiftModifier, 10);
    EXPECT_EQ(d.Values().Tune()[1], 245);
}

TEST_F(KeyboardTune, EscapeDropsTheSelectionAndEnterPressesApply) {
    ASSERT_NO_FATAL_FAILURE(H8FineTune());
    CZentraGearShiftDlg& d = Dlg();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Escape);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    EXPECT_FALSE(d.Closed());
    // With Apply disabled Enter presses nothing.
    d.Ports().controls.Enable(res::id::kApply, false);
    Key(Qt::Key_Return);
    EXPECT_FALSE(d.TuneEditor().Saved());
    d.Ports().controls.Enable(res::id::kApply, true);
    Key(Qt::Key_Return);
    EXPECT_TRUE(d.TuneEditor().Saved());
    // Apply took the edited values into the stored set (device order: 6-R
    // is the last value).
    EXPECT_EQ(d.Values().Calib()[7], 80);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

TEST_F(KeyboardTune, SequentialBoundariesKeepTheirGap) {
    ASSERT_NO_FATAL_FAILURE(OpenInSequentialFineTune());
    ASSERT_NO_FATAL_FAILURE(FocusWindow());
    CZentraGearShiftDlg& d = Dlg();
    ASSERT_EQ(d.Values().SeqBound(), (std::array<int, 2>{168, 72}));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 1);  // up
    Key(Qt::Key_Left, Qt::ShiftModifier, 20);
    EXPECT_EQ(d.Values().SeqBound()[1], 158);  // down - 10
    EXPECT_EQ(d.Values().SeqBound()[0], 168);
}

TEST_F(KeyboardTune, OutsideAFineTuneStepKeysChangeNothing) {
    // The H8 test: Skip took the stored calibration, the test awaits the gates.
    ASSERT_NO_FATAL_FAILURE(OpenLinked());
    CZentraGearShiftDlg& d = Dlg();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Window().GetText(res::id::kAdjust) == "Skip"; }, 5000));
    QTest::mouseClick(Window().Control(res::id::kAdjust), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Values().Tune()[0] != 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_TEST; }, 5000));
    ASSERT_NO_FATAL_FAILURE(FocusWindow());
    const auto before = d.Values().Tune();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    EXPECT_EQ(d.Values().Tune(), before);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

// Tab runs through the lines, then on through the step buttons and back to
// the lines; Shift+Tab the other way; an arrow on a button takes the lines up.
TEST_F(KeyboardTune, TabGoesFromTheLinesToTheButtonsAndBack) {
    // A linked shifter past its H8 test, lines moved: every step button is
    // shown and enabled by the display calls the window's paints make.
    ASSERT_NO_FATAL_FAILURE(H8FineTune());
    CZentraGearShiftDlg& d = Dlg();
    // A line moved: Apply is enabled.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left);
    Key(Qt::Key_Escape);
    ASSERT_TRUE(d.TuneEditor().Edited());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().IsEnabled(res::id::kApply); }, 5000));
    ShifterWindow& w = session->Window();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.hasFocus(); }, 1000));
    for (int button : {res::id::kAdjust, res::id::kReTest, res::id::kApply, res::id::kClose}) {
        ASSERT_TRUE(w.IsVisible(button) && w.IsEnabled(button)) << button;
    }

    auto focused = [&]() -> int {
        for (int id : w.Ids()) {
            if (w.Control(id) == QApplication::focusWidget()) return id;
        }
        return QApplication::focusWidget() == &w ? 0 : -1;
    };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &w, key, mods);
    };

    // Where each Tab lands: a line (the window keeps the focus) or a control.
    struct Stop {
        int line;     // selected line, -1 for none
        int control;  // focused control, 0 for the window itself
    };
    const Stop forward[] = {{0, 0},
                            {1, 0},
                            {2, 0},
                            {3, 0},
                            {4, 0},
                            {5, 0},
                            {6, 0},
                            {7, 0},
                            {-1, res::id::kAdjust},
                            {-1, res::id::kReTest},
                            {-1, res::id::kSerialEdit},
                            {-1, res::id::kApply},
                            {-1, res::id::kClose},
                            {0, 0}};
    for (std::size_t i = 0; i < std::size(forward); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(d.TuneEditor().SelectedLine(), forward[i].line) << "Tab " << i + 1;
        EXPECT_EQ(focused(), forward[i].control) << "Tab " << i + 1;
    }
    // Shift+Tab from the first line leaves for the last button, and on.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    EXPECT_EQ(focused(), res::id::kClose);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), res::id::kApply);

    // Space presses the focused button, as Qt's buttons do: Apply stores.
    press(Qt::Key_Space);
    EXPECT_TRUE(d.TuneEditor().Saved());

    // An arrow on a button selects a line again and hands the keys back.
    QWidget* close = w.Control(res::id::kClose);
    close->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->hasFocus(); }, 1000));
    press(Qt::Key_Down);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 6);
    EXPECT_EQ(focused(), 0);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

// The pointer picks a line while a button has the focus; Tab from the last
// button comes back to the first line all the same, not to the line after
// the one the pointer picked.
TEST_F(KeyboardTune, TabFromTheLastButtonTakesTheFirstLineWhateverThePointerPicked) {
    ASSERT_NO_FATAL_FAILURE(H8FineTune());
    CZentraGearShiftDlg& d = Dlg();
    ShifterWindow& w = Window();
    QWidget* close = w.Control(res::id::kClose);
    close->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->hasFocus(); }, 1000));
    // Line 1 (4-6, 110) is drawn at x = 275 - 110.
    const QPoint overLine1(165, static_cast<int>(220 * d.ScaleY()) + 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(overLine1), QPointF(w.mapToGlobal(overLine1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 1);
    ASSERT_TRUE(close->hasFocus());

    QTest::keyClick(close, Qt::Key_Tab);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 0);
}

}  // namespace
}  // namespace korvex::qtwin
