/*
 * Connects the window's shortcut to a chain of three callbacks: m_ask yields a file name, m_write
 * writes the report there and m_tell shows the outcome. The constructor fills m_ask and m_tell
 * with Qt dialogs, which the setters can replace before Run is called.
 */
#include "desktop/bug_report_key.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

#include "desktop/bug_report_outcome.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

namespace {

QString Tr(const char* english) { return QString::fromUtf8(i18n::Tr(english)); }

}  // namespace

// The window becomes the QObject parent and deletes this object along with itself.
BugReportKey::BugReportKey(QWidget& window, Write write)
    : QObject(&window), m_window(window), m_write(std::move(write)) {
    auto* shortcut = new QShortcut(Key(), &window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &BugReportKey::Run);
    m_ask = [this] {
        return QFileDialog::getSaveFileName(
            &m_window, Tr(N_("Save a bug report")),
            QDir::home().filePath(QString::fromUtf8(kBugReportFileName)),
            Tr(N_("Text files (*.txt);;All files (*)")));
    };
    m_tell = [this](const QString& message, bool failed) {
        QMessageBox box(failed ? QMessageBox::Warning : QMessageBox::Information,
                        Tr(N_("Bug report")), message, QMessageBox::Ok, &m_window);
        // The message names the file the user typed and the system's reason:
        // shown as they are, never as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
}

void BugReportKey::Run() {
    const QString file = m_ask();
    // An empty name means the user cancelled: nothing is written and no message appears.
    if (file.isEmpty()) return;
    const BugReportOutcome told =
        BugReportOutcomeOf(file.toStdString(), m_write(file.toStdString()));
    m_tell(QString::fromStdString(told.message), told.failed);
}

}  // namespace korvex::qtwin
