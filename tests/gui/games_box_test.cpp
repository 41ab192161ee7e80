// What games see, in the window against the simulated shifter and its
// joystick: the Test step walked by the lever, then the box holding the
// gate table with the warning of the joystick's wrong mapping; and the
// notice once for a shifter without game nodes.
#include "desktop/games_box.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_game_view.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

// Runs the real window on a steady clock against a simulated shifter and reads what the games box
// tells the user. Make builds the shifter with one game fault and opens the session, IntoTheTest
// brings the dialog to the H8 test, and WalkTheGates completes that test. They must run in this
// order, since the later two use the session and shifter that Make creates. The helpers assert
// inside themselves, which ends only the helper, so the tests wrap those calls in
// ASSERT_NO_FATAL_FAILURE.
class GamesBoxTest : public ::testing::Test {
protected:
    void Make(sim::GameFault fault) {
        sim::ShifterConfig config;
        config.noise = 0;
        config.gameFault = fault;
        shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        host.Add(shifter);
        SessionOptions options;
        options.games = &games;
        session = std::make_unique<DesktopSession>(&host, diag, options, &clock);
        // The text lands in shown, so a test can compare it right after the click on the button.
        session->Window().Games().SetShow([this](const QString& text) { shown = text; });
        session->Window().show();
    }

    // The link started, the calibration skipped (the stored values taken).
    void IntoTheTest() {
        ShifterWindow& w = session->Window();
        CZentraGearShiftDlg& d = session->Dialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
        // The link being open is not enough: the serial number must also have been filled in
        // before Skip is pressed.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(testing::ClickWhenShown(w, res::id::kAdjust, "Skip"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_TEST; }, 5000));
    }

    // Each H8 gate entered twice, as the test asks.
    void WalkTheGates() {
        CZentraGearShiftDlg& d = session->Dialog();
        for (const char* gate : {"1", "2", "3", "4", "5", "6", "7", "R"}) {
            for (int pass = 0; pass < 2; ++pass) {
                shifter->MoveLeverToGate(gate, 60);
                // qWait keeps the event loop running, so the session goes on working while the
                // lever rests. The waits add up to 8 gates x 2 passes x 440 ms, about 7 s.
                QTest::qWait(240);
                // Back to neutral between passes, so that the second pass enters the gate anew.
                shifter->MoveLeverToGate("N", 60);
                QTest::qWait(200);
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_FINE_TUNE; }, 5000));
    }

    // Declaration order matters: host is built from clock and games from host, and session goes
    // before the objects whose addresses it was given.
    SteadyClock clock;
    sim::SimulatedHidHost host{clock};
    sim::SimulatedGameViewSource games{host};
    std::shared_ptr<sim::SimulatedShifter> shifter;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
    QString shown;
};

TEST_F(GamesBoxTest, TheTestEndsWithTheTableAndTheWrongMappingsWarning) {
    Make(sim::GameFault::WrongButton);
    GamesBox& box = session->Window().Games();
    ASSERT_NO_FATAL_FAILURE(IntoTheTest());
    EXPECT_FALSE(box.Button()->isVisible());
    ASSERT_NO_FATAL_FAILURE(WalkTheGates());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.Button()->isVisible(); }, 5000));
    // The button takes no place of a control.
    for (const QWidget* w : session->Window().TemplateWidgets()) {
        // Only a visible control counts; a hidden one may share the button's place.
        EXPECT_FALSE(w->isVisible() && w->geometry().intersects(box.Button()->geometry()))
            << w->objectName().toStdString();
    }
    QTest::mouseClick(box.Button(), Qt::LeftButton);
    const std::string text = shown.toStdString();
    EXPECT_NE(text.find("Gear 1 → button 1 (BTN_TRIGGER_HAPPY1), sim-event0 and sim-js0\n"),
              std::string::npos)
        << text;
    // Gear 4 reports button 3, which is the mapping fault; the newline in the pattern shows that
    // the row ends there, with the warning on a line of its own.
    EXPECT_NE(text.find("Gear 4 → button 3 (BTN_TRIGGER_HAPPY3), sim-event0 and sim-js0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Warning: Gear 3 and Gear 4 give games the same button 3 "
                        "(BTN_TRIGGER_HAPPY3), sim-event0 and sim-js0"),
              std::string::npos)
        << text;

    // The screenshot of the docs, when asked for: the window and the box.
    if (const char* shot = std::getenv("KORVEX_GAMES_SHOT")) {
        QMessageBox message(&session->Window());
        message.setWindowTitle("What games see");
        message.setTextFormat(Qt::PlainText);
        message.setText(shown);
        // show() does not block as exec() would, so the test can go on to grab the box.
        message.show();
        QTest::qWait(200);
        const QImage window = session->Window().grab().toImage();
        const QImage boxImage = message.grab().toImage();
        QImage both(window.width() + boxImage.width() + 12,
                    std::max(window.height(), boxImage.height()), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, and the 12-pixel gap and the space around the
        // shorter picture are never drawn over.
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawImage(0, 0, window);
        // Centred by height: a box 171 high beside a window 471 high starts at y = 150.
        p.drawImage(window.width() + 12, (both.height() - boxImage.height()) / 2, boxImage);
        p.end();
        // The format follows the file name's extension, so a name without a known one fails the
        // test.
        EXPECT_TRUE(both.save(shot));
    }
}

TEST_F(GamesBoxTest, NoGameNodeIsSaidAndTheWindowGoesOn) {
    Make(sim::GameFault::NoNodes);
    GamesBox& box = session->Window().Games();
    ASSERT_NO_FATAL_FAILURE(IntoTheTest());
    // No gate is walked here: without game nodes the button appears during the test step already.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.Button()->isVisible(); }, 5000));
    QTest::mouseClick(box.Button(), Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(),
              "Games see no game node of this shifter: its gates reach no game");
    int lines = 0;
    // Each matching line adds 1, so a notice that is repeated fails as surely as a missing one.
    for (const auto& l : diag.Lines()) lines += l.find("no game node") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace korvex::qtwin
