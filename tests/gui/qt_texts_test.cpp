// Qt's own texts in the window's language: the Restore question's Cancel
// button and the bug report's file dialog come from Qt, not from our
// catalogue, and must not stay English under a German locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_translations.h"
#include "cli/window_backups.h"
#include "desktop/bug_report_key.h"
#include "desktop/desktop_session.h"
#include "i18n/translate.h"
#include "manual_ports/recording_diagnostics.h"
#include "platform/steady_clock.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"
#include "support/window_walk.h"

#ifndef KORVEX_BUILD_LOCALEDIR
#error "the tests need the build's compiled catalogues"
#endif

namespace korvex::app {
namespace {

// The program's catalogue in the language (gettext honours LANGUAGE under
// C.UTF-8), or English with none.
void UseLanguage(const char* language) {
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "C.UTF-8", 1);
    if (language) {
        setenv("LANGUAGE", language, 1);
    } else {
        unsetenv("LANGUAGE");
    }
    i18n::SetUpTranslations(KORVEX_BUILD_LOCALEDIR);
}

struct QtTexts {
    QString cancel, lookIn, fileName, save;
};

// What the Restore question's Cancel button and a save dialog (Qt's own
// widgets, as offscreen and any desktop without a native one show it) say.
QtTexts Shown() {
    QtTexts texts;
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::NoButton);
    texts.cancel = box.addButton(QMessageBox::Cancel)->text();
    QFileDialog dialog(nullptr, "t");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (auto* label = dialog.findChild<QLabel*>("lookInLabel")) texts.lookIn = label->text();
    if (auto* label = dialog.findChild<QLabel*>("fileNameLabel")) texts.fileName = label->text();
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox")) {
        if (QPushButton* save = buttons->button(QDialogButtonBox::Save)) texts.save = save->text();
    }
    return texts;
}

TEST(QtOwnTexts, FollowTheProgramsLanguage) {
    struct Row {
        const char* language;  // nullptr: English
        const char* cancel;
        const char* lookIn;
        const char* fileName;
        const char* save;
    };
    const Row rows[] = {
        {"de", "Abbrechen", "Suchen in:", "Datei&name:", "S&peichern"},
        {"fr", "Annuler", "Voir dans :", "&Nom de fichier :", "&Enregistrer"},
        {"es", "Cancelar", "Ver en:", "&Nombre de fichero:", "&Guardar"},
        {nullptr, "Cancel", "Look in:", "File &name:", "&Save"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language ? row.language : "English");
        UseLanguage(row.language);
        const auto installed = InstallQtTranslations();
        EXPECT_EQ(installed != nullptr, row.language != nullptr);
        const QtTexts shown = Shown();
        EXPECT_EQ(shown.cancel.toStdString(), row.cancel);
        EXPECT_EQ(shown.lookIn.toStdString(), row.lookIn);
        EXPECT_EQ(shown.fileName.toStdString(), row.fileName);
        EXPECT_EQ(shown.save.toStdString(), row.save);
    }
    UseLanguage(nullptr);
}

// The texts of the buttons of the modal dialog that opens while run runs;
// the dialog is closed again (Escape) once they are read.
std::vector<std::string> ButtonsOfTheDialogOpenedBy(const std::function<void()>& run,
                                                    std::string* fileName = nullptr) {
    std::vector<std::string> texts;
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; },
                             5000)) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        for (const QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (b->isVisible() && !b->text().isEmpty()) texts.push_back(b->text().toStdString());
        }
        if (fileName) {
            if (const auto* label = modal->findChild<QLabel*>("fileNameLabel")) {
                *fileName = label->text().toStdString();
            }
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    run();
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The window itself under LANGUAGE=de: its Restore question and the bug
// report's file dialog, as the user meets them.
TEST(QtOwnTexts, TheWindowsQuestionAndFileDialogSpeakGerman) {
    UseLanguage("de");
    const auto installed = InstallQtTranslations();
    ASSERT_NE(installed, nullptr);
    const korvex::testing::TempFolder folder;
    SteadyClock clock;
    sim::SimulatedHidHost host(clock);
    const auto shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
    host.Add(shifter);
    cli::FolderBackups backups((folder / "data").string(), "test");
    int taken = 0;
    backups.SetClock([&taken] {
        char text[32];
        std::snprintf(text, sizeof text, "2026-12-15T11:50:%02dZ", taken++);
        return std::string(text);
    });
    RecordingDiagnostics diag;
    qtwin::SessionOptions options;
    options.backups = &backups;
    qtwin::DesktopSession session(&host, diag, options, &clock);
    qtwin::ShifterWindow& window = session.Window();
    window.show();
    CZentraGearShiftDlg& d = session.Dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen() && d.Held().Complete(); }, 5000));
    // A fine-tune applied: a backup of what the shifter held before, which
    // Restore previous offers.
    ASSERT_NO_FATAL_FAILURE(
        korvex::testing::WalkIntoH8FineTune(window, d, shifter->Stored().h8[2]));
    ASSERT_NO_FATAL_FAILURE(korvex::testing::RaiseBoundary13ByTen(window, d));
    QTest::keyClick(&window, Qt::Key_Return);
    window.AfterDialogEvent();
    QPushButton* restore = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->accessibleName() == QString::fromUtf8(i18n::Tr("Restore the previous calibration")))
            restore = b;
    }
    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restore->isEnabled(); }, 5000));
    const auto question =
        ButtonsOfTheDialogOpenedBy([&] { QTest::mouseClick(restore, Qt::LeftButton); });
    EXPECT_TRUE(Holds(question, "Abbrechen")) << ::testing::PrintToString(question);
    EXPECT_TRUE(Holds(question, i18n::Tr("Restore"))) << ::testing::PrintToString(question);

    qtwin::BugReportKey key(window, [](const std::string&) { return std::string(); });
    key.SetTell([](const QString&, bool) {});
    std::string fileName;
    const auto dialog = ButtonsOfTheDialogOpenedBy([&] { key.Run(); }, &fileName);
    EXPECT_TRUE(Holds(dialog, "S&peichern")) << ::testing::PrintToString(dialog);
    EXPECT_TRUE(Holds(dialog, "Abbrechen")) << ::testing::PrintToString(dialog);
    EXPECT_EQ(fileName, "Datei&name:");
    UseLanguage(nullptr);
}

}  // namespace
}  // namespace korvex::app
