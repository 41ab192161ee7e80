// Qt's own texts in the window's language: the Restore question's Cancel
// button and the bug report's file dialog come from Qt, not from our
// catalogue, and must not stay English under a German locale.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <string>

#include "app/qt_translations.h"
#include "i18n/translate.h"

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

}  // namespace
}  // namespace korvex::app
