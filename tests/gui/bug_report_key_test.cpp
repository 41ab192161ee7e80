// Ctrl+Shift+B in the window, offscreen: it asks where to save the bug
// report, has it written there and says where it went; a cancelled question
// writes nothing, and a report that could not be written is told as such.
#include "desktop/bug_report_key.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_session.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "support/temp_folder.h"

namespace korvex::qtwin {
namespace {

struct KeyCase {
    const char* name;
    bool cancel;       // the user cancels the file dialog
    bool writeFails;   // the report cannot be written there
    bool wantWritten;  // the file holds the report afterwards
    const char* told;  // a part of what the user is told; "" : nothing
};

class BugReportKeyTest : public ::testing::TestWithParam<KeyCase> {
protected:
    BugReportKeyTest() {
        session =
            std::make_unique<DesktopSession>(nullptr, diag, SessionOptions{}, &clock, &timers);
    }

    ManualClock clock;
    ManualTimers timers;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
};

TEST_P(BugReportKeyTest, KeyAsksWritesAndTells) {
    const KeyCase& c = GetParam();
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "report.txt").string();
    ShifterWindow& w = session->Window();

    std::vector<std::string> written;
    auto* key = new BugReportKey(w, [&](const std::string& to) {
        written.push_back(to);
        if (c.writeFails) return std::string("the disk is full");
        std::ofstream(to) << "a report\n";
        return std::string();
    });
    int asked = 0;
    key->SetAskFile([&] {
        ++asked;
        return c.cancel ? QString() : QString::fromStdString(file);
    });
    std::vector<std::pair<QString, bool>> told;
    key->SetTell([&](const QString& message, bool failed) { told.emplace_back(message, failed); });

    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The key works wherever the focus is in the window: on a button here.
    QWidget* close = w.Control(res::id::kClose);
    close->setFocus();
    QTest::keyClick(close, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(written, c.cancel ? std::vector<std::string>{} : std::vector<std::string>{file});
    EXPECT_EQ(std::filesystem::exists(file), c.wantWritten);
    if (*c.told == '\0') {
        EXPECT_TRUE(told.empty());
    } else {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].first.contains(QString::fromStdString(file)))
            << told[0].first.toStdString();
        EXPECT_TRUE(told[0].first.contains(QString::fromUtf8(c.told)))
            << told[0].first.toStdString();
        EXPECT_EQ(told[0].second, c.writeFails);
    }
    // The dialog itself never saw the key.
    EXPECT_EQ(w.CloseHandlerRuns(), 0);
    EXPECT_FALSE(session->Dialog().Closed());
}

// Told in a message box of its own, the file's name and the reason are shown
// as they are: a name the user typed is never taken as markup or a link.
TEST_F(BugReportKeyTest, TellsTheFileAndTheReasonAsPlainText) {
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "<img src=\"x\">.txt").string();
    ShifterWindow& w = session->Window();
    auto* key = new BugReportKey(w, [](const std::string&) { return std::string("<b>full</b>"); });
    key->SetAskFile([&] { return QString::fromStdString(file); });
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    std::optional<Qt::TextFormat> format;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        format = box->textFormat();
        text = box->text();
        box->accept();
    });
    QTest::keyClick(w.Control(res::id::kClose), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(format.has_value()) << "no message box was shown";
    EXPECT_EQ(*format, Qt::PlainText);
    EXPECT_TRUE(text.contains("<img src=\"x\">.txt")) << text.toStdString();
    EXPECT_TRUE(text.contains("<b>full</b>")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BugReportKeyTest,
    ::testing::Values(KeyCase{"Saved", false, false, true, "Wrote the bug report"},
                      KeyCase{"Cancelled", true, false, false, ""},
                      KeyCase{"CannotWrite", false, true, false, ": the disk is full."}),
    [](const auto& answer) { return std::string(answer.param.name); });

}  // namespace
}  // namespace korvex::qtwin
