// The dialog in its Qt window: controls from the template, keys, close,
// mouse, painting, the link problem, and a simulated shifter end to end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>
#include <thread>

#include "desktop/desktop_session.h"
#include "desktop/lever_pad.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/faulty_hosts.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

namespace id = res::id;

using ::korvex::testing::DeniedHost;

// A mouse event on the window at pos (window coordinates).
void SendMouseTo(ShifterWindow& w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                 Qt::MouseButtons buttons) {
    // sendEvent runs the handler before it returns, so a test can check the result on its next
    // line, and the event can live on the stack because Qt takes no ownership of it. It goes to
    // the window itself, even where a child widget lies under pos; the global position is derived
    // from pos so that the two agree.
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The window on manual time: timers fire only when a test delivers them.
class ManualWindow : public ::testing::Test {
protected:
    // A null host stands for a machine with no shifter. A second call builds the new session
    // before the old one is destroyed, with both on the same clock and timers, so a test that
    // starts twice resets the session in between.
    void Start(HidHost* host = nullptr, SessionOptions options = {}) {
        session = std::make_unique<DesktopSession>(host, diag, options, &clock, &timers);
    }
    ShifterWindow& Window() { return session->Window(); }
    CZentraGearShiftDlg& Dlg() { return session->Dialog(); }

    void SendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
        SendMouseTo(Window(), type, pos, button, buttons);
    }

    // The session is given the addresses of the clock, the timers and the diagnostics. Members are
    // destroyed in reverse order, so session must stay declared last for these to outlive it.
    ManualClock clock;
    ManualTimers timers;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(ManualWindow, HasEveryTemplateControlWithItsIdKindAndCaption) {
    Start();
    ShifterWindow& w = Window();
    // The widgets are matched to the template by index, so a wrong count has to end the test
    // before the loop reads past the end.
    ASSERT_EQ(w.TemplateWidgets().size(), res::kControls.size());
    std::vector<int> ids;
    for (std::size_t i = 0; i < res::kControls.size(); ++i) {
        const auto& c = res::kControls[i];
        QWidget* widget = w.TemplateWidgets()[i];
        SCOPED_TRACE(std::string(c.caption));
        switch (c.kind) {
            case res::ControlKind::PushButton:
                EXPECT_NE(qobject_cast<QPushButton*>(widget), nullptr);
                break;
            case res::ControlKind::PushLikeCheckBox: {
                auto* b = qobject_cast<QPushButton*>(widget);
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isCheckable());
                break;
            }
            case res::ControlKind::StaticText:
            case res::ControlKind::StaticTextTwoLines:
                EXPECT_NE(qobject_cast<QLabel*>(widget), nullptr);
                break;
            case res::ControlKind::GroupBox:
                EXPECT_NE(qobject_cast<QGroupBox*>(widget), nullptr);
                break;
            case res::ControlKind::EditBox:
                EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
                break;
        }
        // A control with a negative id can be reached only by its index. The rest must be found by
        // id too, and Ids() must list them in template order.
        if (c.id >= 0) {
            EXPECT_EQ(w.Control(c.id), widget);
            ids.push_back(c.id);
        }
        const PixelRect r = ControlRect(c, w.Base());
        // The step group is left out because start-up enlarges it, so it no longer has its
        // template rectangle; StepGroupBoxGrowsToEncloseApply covers it.
        if (c.id != id::kStepGroup) {
            EXPECT_EQ(widget->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
        }
    }
    EXPECT_EQ(w.Ids(), ids);
    EXPECT_EQ(w.GetText(id::kClose), "Close");
    EXPECT_EQ(w.GetText(id::kGain), "Gain : n/a");
    EXPECT_EQ(w.GetText(id::kBoundary6R), "Boundary 6-R : n/a");
    // Asks the widget directly, so the empty serial number is checked without going through
    // GetText.
    EXPECT_EQ(w.Control(id::kSerialEdit)->property("text").toString(), "");
    EXPECT_EQ(w.GetText(1234), "");  // unknown ids read as empty
    EXPECT_FALSE(w.IsEnabled(1234));
}

TEST_F(ManualWindow, StartUpLeavesTheStatesOfTheTemplateAndOfOnInitDialog) {
    Start();
    ShifterWindow& w = Window();
    EXPECT_EQ(w.windowTitle().toStdString(), std::string(res::kWindowTitle));
    EXPECT_EQ(w.GetText(id::kStepGroup), "Calibration, Test and Fine-tune");
    EXPECT_EQ(w.GetText(id::kSerialGroup), "Serial Number");
    EXPECT_FALSE(w.IsVisible(id::kReadRegisters));
    EXPECT_FALSE(w.IsVisible(id::kAnalogMode));
    EXPECT_FALSE(w.IsVisible(id::kCalibrateCount));
    EXPECT_TRUE(w.IsVisible(id::kSerialEdit));
    // No timer has been delivered yet, so these are the states before the first search for a
    // shifter, not the result of one that failed.
    for (int disabled : {id::kAdjust, id::kReTest, id::kApply, id::kAnalogMode}) {
        EXPECT_FALSE(w.IsEnabled(disabled)) << disabled;
    }
    EXPECT_TRUE(w.IsEnabled(id::kClose));
    EXPECT_TRUE(w.IsEnabled(id::kSerialEdit));
    // Detection at 100 ms, the tick at 40 ms.
    EXPECT_EQ(timers.Period(kTimerDetect), 100u);
    EXPECT_EQ(timers.Period(kTimerTick), 40u);
}

TEST_F(ManualWindow, GroupBoxCaptionKeepsItsDoubledAmpersand) {
    // Before start-up replaces it: the caption is stored as written and
    // QGroupBox, like the original control, shows "&&" as one "&".
    ShifterWindow w(WindowOptions{});
    EXPECT_EQ(w.GetText(id::kStepGroup), "Calibration && Test Step");
    auto* g = qobject_cast<QGroupBox*>(w.Control(id::kStepGroup));
    ASSERT_NE(g, nullptr);
    // GetText and title() both keep the two ampersands. Folding them here gives the text a user
    // reads.
    EXPECT_EQ(QString(g->title()).replace("&&", "&"), "Calibration & Test Step");
}

TEST_F(ManualWindow, StepGroupBoxGrowsToEncloseApply) {
    Start();
    const QRect group = Window().Control(id::kStepGroup)->geometry();
    const QRect apply = Window().Control(id::kApply)->geometry();
    const QRect serial = Window().Control(id::kSerialGroup)->geometry();
    EXPECT_TRUE(group.contains(apply)) << group.top() << " " << group.bottom();
    // QRect::bottom() is the last row inside the rectangle, so a greater top means that the two
    // groups share no pixel row. The step group may grow, but not up into the serial group.
    EXPECT_GT(group.top(), serial.bottom());
}

TEST_F(ManualWindow, TabOrderIsTemplateOrderOfTheTabStops) {
    Start();
    std::vector<int> expected;
    for (const auto& c : res::kControls) {
        if (c.tabStop) expected.push_back(c.id);
    }
    // Qt's focus chain is a ring that also holds widgets which take no Tab focus or have no id, so
    // only those with both are recorded. Neither the chain nor the focus policy depends on the
    // enabled state, so controls disabled at start-up still count. The limit of 50 ends the walk
    // if tab stops keep coming without a return to the first one.
    std::vector<int> order;
    QWidget* first = Window().Control(expected.front());
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus) {
            for (int i : Window().Ids()) {
                if (Window().Control(i) == w) order.push_back(i);
            }
        }
        w = w->nextInFocusChain();
    } while (w != first && order.size() < 50);
    EXPECT_EQ(order, expected);
}

TEST_F(ManualWindow, ControlsPortChangesTheWidgets) {
    Start();
    ShifterWindow& w = Window();
    w.SetText(id::kGain, "Gain : 100.0 %");
    EXPECT_EQ(qobject_cast<QLabel*>(w.Control(id::kGain))->text(), "Gain : 100.0 %");
    w.SetText(id::kSerialEdit, "729K117B000123");
    EXPECT_EQ(w.GetText(id::kSerialEdit), "729K117B000123");
    w.Enable(id::kApply, true);
    EXPECT_TRUE(w.Control(id::kApply)->isEnabled());
    w.Show(id::kAnalogMode, true);
    EXPECT_TRUE(w.IsVisible(id::kAnalogMode));
    w.SetCheck(id::kAnalogMode, true);
    EXPECT_TRUE(w.GetCheck(id::kAnalogMode));
    w.SetCheck(id::kApply, true);  // a plain button has no check state
    EXPECT_FALSE(w.GetCheck(id::kApply));
    // The range takes in the ids of the whole template, Close included, as the loop below
    // confirms.
    w.EnableRange(0, 9999, false);
    for (int i : w.Ids()) EXPECT_FALSE(w.IsEnabled(i)) << i;
}

TEST_F(ManualWindow, EscapeAndEnterNeverClose) {
    Start();
    ShifterWindow& w = Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget* edit = w.Control(id::kSerialEdit);
    QWidget* close = w.Control(id::kClose);
    // The cast gives the list one element type. The three targets differ in who sees the key
    // first: the window, an edit box that may use Enter itself, and a button on which Enter could
    // count as a click.
    for (QWidget* target : {static_cast<QWidget*>(&w), edit, close}) {
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.CloseHandlerRuns(), 0);
            EXPECT_FALSE(Dlg().Closed());
        }
    }
}

TEST_F(ManualWindow, EnterInTheSerialBoxMovesTheFocusToTheDialog) {
    Start();
    ShifterWindow& w = Window();
    w.show();
    // A widget has the focus only while its window is the active one, so without this the wait for
    // hasFocus() below would time out.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* edit = w.Control(id::kSerialEdit);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 1000));
    QTest::keyClicks(edit, "729K");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    // The focus must land on the window itself; moving on to the next control in tab order would
    // be wrong.
    EXPECT_EQ(QApplication::focusWidget(), &w);
    // The box is read-only: typing changes nothing.
    EXPECT_EQ(w.GetText(id::kSerialEdit), "");
}

TEST_F(ManualWindow, CloseButtonAndWindowCloseRunTheHandlerOnce) {
    Start();
    ShifterWindow& w = Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int closedSignals = 0;
    QObject::connect(&w, &ShifterWindow::Closed, [&] { ++closedSignals; });
    QTest::mouseClick(w.Control(id::kClose), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Dlg().Closed());
    EXPECT_EQ(w.CloseHandlerRuns(), 1);
    // The window manager's close afterwards changes nothing.
    w.close();
    // Both counts are needed: one shows that the close handler did not run again, the other that
    // listeners were told just once.
    EXPECT_EQ(w.CloseHandlerRuns(), 1);
    EXPECT_EQ(closedSignals, 1);
    // The dialog stopped its timers.
    EXPECT_FALSE(timers.Running(kTimerTick));
    EXPECT_FALSE(timers.Running(kTimerDetect));
}

TEST_F(ManualWindow, TitleBarCloseRunsTheSameHandler) {
    Start();
    Window().show();
    // QWidget::close() sends the window a close event, the same way a title bar's close button
    // reaches it, so no button click is involved.
    Window().close();
    EXPECT_TRUE(Dlg().Closed());
    EXPECT_EQ(Window().CloseHandlerRuns(), 1);
}

// The window on a simulated shifter holding its default calibration: in
// tune order (even limit, odd limit, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3) 86, 170,
// 70, 110, 150, 70, 110, 150.
class ShifterWindowMouse : public korvex::testing::OneShifterWindow, public ::testing::Test {
protected:
    void SendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
        SendMouseTo(Window(), type, pos, button, buttons);
    }
};

TEST_F(ShifterWindowMouse, DragOverTheMapMovesAFineTuneLine) {
    // A fatal failure inside the helper returns only from the helper. The wrapper makes it end
    // this test as well, before the dialog is used in a half-opened state.
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune());
    CZentraGearShiftDlg& d = Dialog();
    ASSERT_EQ(d.Values().Tune(), (std::array<int, 8>{86, 170, 70, 110, 150, 70, 110, 150}));
    // Line 1 (4-6, value 110) is drawn at x = 275 - 110; rows below the
    // even limit's row (275 - 86) reach lines 0..2.
    const int y = static_cast<int>(220 * d.ScaleY()) + 1;
    SendMouse(QEvent::MouseMove, {165, y}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), 1);
    EXPECT_EQ(Window().cursor().shape(), Qt::PointingHandCursor);
    SendMouse(QEvent::MouseButtonPress, {165, y}, Qt::LeftButton, Qt::LeftButton);
    // As in real Qt move events, the button is NoButton and the held one shows only in the buttons
    // argument. The line follows from x = 165 over 158 to 150, which takes the value from 110 over
    // 117 to 125, still between its neighbours 70 and 150.
    SendMouse(QEvent::MouseMove, {158, y}, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {150, y}, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {150, y}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(d.Values().Tune()[3], 125);  // 275 - 150
    EXPECT_TRUE(d.TuneEditor().Edited());
    // Its neighbours never move.
    EXPECT_EQ(d.Values().Tune()[2], 70);
    EXPECT_EQ(d.Values().Tune()[4], 150);
    // Away from every line the hand cursor goes.
    SendMouse(QEvent::MouseMove, {60, y}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    EXPECT_NE(Window().cursor().shape(), Qt::PointingHandCursor);
}

// The H8 test: the stored calibration taken, the lines drawn, none movable.
TEST_F(ShifterWindowMouse, MouseOutsideAFineTuneStepChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenLinked());
    CZentraGearShiftDlg& d = Dialog();
    // The caption Skip shows that the calibration step can be left; the click then leads on to the
    // H8 test without calibrating.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().GetText(id::kAdjust) == "Skip"; }, 5000));
    QTest::mouseClick(Window().Control(id::kAdjust), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Values().Tune()[0] != 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_TEST; }, 5000));
    // Taken only after both waits. The stored values arrive while events are processed, so an
    // earlier copy could make their arrival look like a change by the mouse.
    const auto before = d.Values().Tune();
    const int y = static_cast<int>(220 * d.ScaleY()) + 1;
    SendMouse(QEvent::MouseMove, {165, y}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(d.TuneEditor().SelectedLine(), -1);
    SendMouse(QEvent::MouseButtonPress, {165, y}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {150, y}, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {150, y}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(d.Values().Tune(), before);
    EXPECT_FALSE(d.TuneEditor().Edited());
}

TEST_F(ManualWindow, CloseWorksWithNoShifterAndOnlyEndsTheProgram) {
    // No shifter at all, and one the user may not open: the dialog disables
    // its controls, Close stays usable.
    DeniedHost denied;
    for (HidHost* host : {static_cast<HidHost*>(nullptr), static_cast<HidHost*>(&denied)}) {
        Start(host);
        ShifterWindow& w = Window();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Runs the detection by hand, since manual timers do not fire by themselves. With either
        // host it ends without a link.
        session->DeliverTimer(kTimerDetect);
        ASSERT_FALSE(Dlg().LinkOpen());
        EXPECT_FALSE(w.IsEnabled(id::kAdjust));
        // The widget itself is asked, not the window's IsEnabled. After a failed detection
        // IsEnabled(id::kClose) reads false, as PermissionProblemIsShownInPlainWords checks, yet
        // the button must still take clicks.
        EXPECT_TRUE(w.Control(id::kClose)->isEnabled());
        QTest::mouseClick(w.Control(id::kClose), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(Dlg().Closed());
        EXPECT_EQ(w.CloseHandlerRuns(), 1);
        // Ends this session before the next Start, so that two sessions never share the clock and
        // the timers.
        session.reset();
    }
}

TEST_F(ManualWindow, PermissionProblemIsShownInPlainWords) {
    DeniedHost host;
    Start(&host);
    // Even with a host that denies access there is no text yet: the problem becomes known only
    // when detection tries to open the shifter.
    EXPECT_TRUE(Window().LinkProblemText().isEmpty());
    session->DeliverTimer(kTimerDetect);
    EXPECT_FALSE(Dlg().LinkOpen());
    const QString text = Window().LinkProblemText();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text.toStdString(), Dlg().Shifter().LinkProblem());
    // Controls stay disabled as with no shifter at all.
    EXPECT_FALSE(Window().IsEnabled(id::kClose));
}

TEST_F(ManualWindow, DeviceChangeWithoutALinkSchedulesDetection) {
    Start();
    session->NotifyDeviceChange();
    // Start-up had set this same timer to 100 ms, so the 500 shows that the notice restarted it
    // with a longer wait and did not leave the old period in place.
    EXPECT_EQ(timers.Period(kTimerDetect), 500u);
}

TEST_F(ManualWindow, UsesARealFont) {
    Start();
    // QFontInfo describes the font Qt really found, while font() holds only the one asked for, so
    // a missing family would show up here.
    const QFontInfo info(Window().font());
    EXPECT_TRUE(QFontDatabase::families().contains(info.family())) << info.family().toStdString();
    // 8 × 96 / 72 = 10.67, which rounds to 11.
    EXPECT_EQ(info.pixelSize(), 11);  // 8 points at 96 DPI
}

TEST_F(ManualWindow, LaysOutForTheDpiGiven) {
    SessionOptions options;
    options.dpiX = options.dpiY = 144;
    Start(nullptr, options);
    EXPECT_EQ(Window().size(), QSize(1211, 707));
    EXPECT_EQ(Window().ClientSurface().Width(), 1211);
    EXPECT_DOUBLE_EQ(Dlg().ScaleX(), 1.5);
    // The vertical scale is not the horizontal one, so code that places things on the map has to
    // use each for its own axis.
    EXPECT_DOUBLE_EQ(Dlg().ScaleY(), 1.4775);
    // Close at 484,266 dialog units: 1089, 648.375 -> 648.
    EXPECT_EQ(Window().Control(id::kClose)->pos(), QPoint(1089, 648));
}

TEST(QtTimerHost, StartsRestartsStopsAndTakesPostsFromOtherThreads) {
    std::vector<int> fired;
    QtTimerHost host([&](int timerId) { fired.push_back(timerId); });
    host.SetTimer(1, 40);
    EXPECT_TRUE(host.Running(1));
    EXPECT_EQ(host.Interval(1), 40);
    host.SetTimer(1, 500);  // a restart takes the new period
    EXPECT_EQ(host.Interval(1), 500);
    // No events are processed between the start of timer 1 and this stop, so it never gets to
    // fire, and the first entry in fired can come only from timer 3.
    host.KillTimer(1);
    EXPECT_FALSE(host.Running(1));
    host.KillTimer(7);  // never started: nothing happens

    // A Qt timer has to be started in the thread it belongs to, so another thread can only post
    // the request. The join makes sure the post has been made before the check below, which then
    // proves that it is still waiting.
    std::thread reader([&] { host.PostSetTimer(3, 50); });
    reader.join();
    EXPECT_FALSE(host.Running(3));  // not before the user-interface thread runs
    // qWaitFor processes events: first the posted request, which starts the timer, then its
    // timeout 50 ms later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fired.empty(); }, 2000));
    EXPECT_EQ(host.Interval(3), 50);
    EXPECT_EQ(fired.front(), 3);
}

TEST(LeverPadArea, PadIsOrientedLikeTheMap) {
    // The map shows lever Y across (255 - Y) and X down (255 - X).
    const sim::LeverPoint p = LeverPadArea::ToLever(QPointF(191, 127));
    EXPECT_DOUBLE_EQ(p.x, 128);
    EXPECT_DOUBLE_EQ(p.y, 64);
    EXPECT_EQ(LeverPadArea::ToPad({128, 64}), QPointF(191, 127));
    // Unclamped, this would be x = 255 - 400 = -145 and y = 255 + 20 = 275; each is held within 0
    // to 255.
    const sim::LeverPoint clamped = LeverPadArea::ToLever(QPointF(-20, 400));
    EXPECT_DOUBLE_EQ(clamped.x, 0);
    EXPECT_DOUBLE_EQ(clamped.y, 255);
}

// The pad looks at the lever only while it moves, and shows where it stopped.
TEST(LeverPadArea, FollowsAMovingLeverAndRestsWithAStillOne) {
    // The lever moves on this manual clock, while the pad looks at it during real event
    // processing. Advancing the clock therefore ends a move at once, and qWaitFor gives the pad
    // the time to notice.
    ManualClock clock{1000};
    auto shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
    LeverPadArea pad(shifter);
    pad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
    // A newly shown pad may be following already. Waiting for it to rest makes sure that the
    // Following() checked further down comes from the call to Follow().
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad.Following(); }, 2000));

    const sim::LeverPoint target{60, 200};
    shifter->MoveLeverTo(target, 100);
    pad.Follow();
    EXPECT_TRUE(pad.Following());
    clock.Advance(150);  // the move is over
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad.Following(); }, 2000));
    // The knob where the lever stopped.
    const QPointF at = LeverPadArea::ToPad(target);
    const QImage shown = pad.grab().toImage();
    // The mask drops the alpha byte, so only the colour of the knob at its centre is compared.
    EXPECT_EQ(shown.pixel(at.toPoint()) & 0xFFFFFF, 0xEFDE23u);
}

// ---- a simulated shifter under real time ------------------------------------

class SimulatedWindow : public ::testing::Test {
protected:
    SimulatedWindow() : host(clock) {
        path = host.Add(std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock));
        // No timers are passed, unlike in ManualWindow, so the session runs on real time and the
        // tests have to wait for results.
        session = std::make_unique<DesktopSession>(&host, diag, SessionOptions{}, &clock);
        // Set only once the session exists, because the callback uses it.
        host.SetOnDeviceChange([this] { session->NotifyDeviceChange(); });
    }
    ~SimulatedWindow() override {
        // The window is closed first so that the dialog's close handler runs while the session,
        // the host and the clock are all still there.
        session->Window().close();
        session.reset();
    }

    // The host is constructed from the clock, and the session uses both, so this order of
    // declaration is needed for construction as well as for destruction.
    SteadyClock clock;
    sim::SimulatedHidHost host;
    RecordingDiagnostics diag;
    std::string path;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(SimulatedWindow, LinkEnablesTheControlsAndThePanelDraws) {
    ShifterWindow& w = session->Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->Dialog().LinkOpen(); }, 5000));
    EXPECT_TRUE(w.IsEnabled(id::kClose));
    EXPECT_TRUE(w.IsEnabled(id::kSerialEdit));
    // Analog mode stays disabled even with a link, so enabling the controls is not a blanket
    // change to all of them.
    EXPECT_FALSE(w.IsEnabled(id::kAnalogMode));
    // The link starts a second later; the serial number arrives then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(id::kSerialEdit).empty(); }, 5000));

    // Non-background pixels in the map area of what the window shows.
    const QImage shown = w.grab().toImage();
    const auto& d = session->Dialog();
    int drawn = 0;
    // Every seventh pixel each way is enough: at a scale of 1 that is 35 columns by 33 rows, 1155
    // points, of which more than 100 must differ from the background. An empty panel would give
    // none.
    for (int y = static_cast<int>(40 * d.ScaleY()); y < static_cast<int>(270 * d.ScaleY());
         y += 7) {
        for (int x = static_cast<int>(30 * d.ScaleX()); x < static_cast<int>(270 * d.ScaleX());
             x += 7) {
            if ((shown.pixel(x, y) & 0xFFFFFF) != 0xF0F0F0) ++drawn;
        }
    }
    EXPECT_GT(drawn, 100);
}

TEST_F(SimulatedWindow, UnplugClosesTheLinkAndPlugFindsTheShifterAgain) {
    ShifterWindow& w = session->Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->Dialog().LinkOpen(); }, 5000));
    // The host's notice reaches the dialog through the callback set in the constructor; nothing in
    // the test tells the dialog itself.
    host.Unplug(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->Dialog().LinkOpen(); }, 5000));
    EXPECT_FALSE(w.IsEnabled(id::kClose));
    host.Plug(path);
    // Plugging in the same path again must lead to a new detection without any action by the user,
    // and the link must open a second time in the same session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->Dialog().LinkOpen(); }, 5000));
    EXPECT_TRUE(w.IsEnabled(id::kClose));
}

}  // namespace
}  // namespace korvex::qtwin
