#pragma once
// Steps a user takes in the Qt window against a simulated shifter, shared by
// the window tests that need the dialog in a given state first. Each fails
// the calling test with a fatal failure; call through
// ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/desktop_session.h"
#include "desktop/shifter_window.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::testing {

// Waits until the button shows the caption and can be clicked, then clicks
// it. A disabled button takes no click, and the captions change before the
// buttons are enabled (ReTest waits for a tick that shows the values).
inline void ClickWhenShown(qtwin::ShifterWindow& w, int id, const std::string& caption) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.GetText(id) == caption && w.IsEnabled(id); }, 5000))
        << "\"" << w.GetText(id) << "\"" << (w.IsEnabled(id) ? "" : ", disabled") << " instead of "
        << caption;
    QTest::mouseClick(w.Control(id), Qt::LeftButton);
}

// Waits for the link and its start, then skips the H8 calibration (the
// shifter's stored values are read: its boundary 1-3 is stored13) and the
// test, into the fine-tune step.
inline void WalkIntoH8FineTune(qtwin::ShifterWindow& w, CZentraGearShiftDlg& d, int stored13) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
    // The link has started its work once the serial number is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(w, res::id::kAdjust, "Skip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Values().Tune()[7] == stored13; }, 5000));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(w, res::id::kReTest, "Skip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_FINE_TUNE; }, 5000));
}

// The same in sequential mode (the shifter's switch set before the link):
// Skip takes the stored boundaries (its up boundary is storedUp), Skip
// passes the +/- test.
inline void WalkIntoSequentialFineTune(qtwin::ShifterWindow& w, CZentraGearShiftDlg& d,
                                       int storedUp) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
    QTest::qWait(400);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.SequentialMode() && w.GetText(res::id::kAdjust) == "Skip"; }, 5000));
    QTest::mouseClick(w.Control(res::id::kAdjust), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Values().SeqBound()[1] == storedUp; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.SeqStep() == STEP_SEQ_TEST; }, 5000));
    QTest::mouseClick(w.Control(res::id::kReTest), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.SeqStep() == STEP_SEQ_FINE_TUNE; }, 5000));
}

// In the fine-tune step: selects boundary 1-3 (line 5) from the keyboard and
// moves it ten units up, which enables Apply.
inline void RaiseBoundary13ByTen(qtwin::ShifterWindow& w, CZentraGearShiftDlg& d) {
    const int before = d.Values().Tune()[7];
    // A click leaves the focus on its button, where Tab goes through the
    // buttons: the lines take the keys with the focus on the dialog.
    w.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.hasFocus(); }, 5000));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&w, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(d.TuneEditor().SelectedLine(), 5);
    QTest::keyClick(&w, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(d.Values().Tune()[7], before + 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsEnabled(res::id::kApply); }, 5000));
}

// Moves the lever along the neutral lane and waits until the dialog shows it
// moved: its ticks have then handled reports the shifter made after the
// test's last step, and whatever such a tick would undo is undone by now.
inline void WaitForTheTicksAfter(sim::SimulatedShifter& s, CZentraGearShiftDlg& d) {
    const int before = d.Lever().Y();
    const sim::LeverPoint now = s.LeverPosition();
    s.MoveLeverTo({now.x, now.y < 128 ? now.y + 30 : now.y - 30}, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(d.Lever().Y() - before) > 10; }, 5000))
        << "the dialog still shows the lever at " << before;
}

// One simulated shifter attached, and a window to be opened on it.
class OneShifterWindow {
protected:
    OneShifterWindow() : host(clock) {
        shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        path = host.Add(shifter);
    }
    // Opens the window and skips the H8 calibration and test into the
    // fine-tune step (call through ASSERT_NO_FATAL_FAILURE).
    void OpenInH8FineTune(const qtwin::SessionOptions& options = {}) {
        session = std::make_unique<qtwin::DesktopSession>(&host, diag, options, &clock);
        Window().show();
        WalkIntoH8FineTune(Window(), Dialog(), shifter->Stored().h8[2]);
    }
    // The same into the sequential fine-tune step.
    void OpenInSequentialFineTune(const qtwin::SessionOptions& options = {}) {
        shifter->SetSequentialMode(true);
        session = std::make_unique<qtwin::DesktopSession>(&host, diag, options, &clock);
        Window().show();
        WalkIntoSequentialFineTune(Window(), Dialog(), shifter->Stored().sequential[1]);
    }
    // Opens the window and waits for the link's start: the H8 calibration step.
    void OpenLinked(const qtwin::SessionOptions& options = {}) {
        session = std::make_unique<qtwin::DesktopSession>(&host, diag, options, &clock);
        Window().show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog().LinkOpen(); }, 5000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !Window().GetText(res::id::kSerialEdit).empty(); }, 5000));
        // The capture restart after the link start's intensity change.
        QTest::qWait(400);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Dialog().H8Step() == STEP_H8_CALIBRATION; }, 5000));
    }
    // The window takes the keys itself (a click leaves the focus on its button).
    void FocusWindow() {
        Window().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window().hasFocus(); }, 5000));
    }
    qtwin::ShifterWindow& Window() { return session->Window(); }
    CZentraGearShiftDlg& Dialog() { return session->Dialog(); }

    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    std::string path;
    RecordingDiagnostics diag;
    std::unique_ptr<qtwin::DesktopSession> session;
};

}  // namespace korvex::testing
