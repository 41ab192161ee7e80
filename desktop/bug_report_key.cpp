#include "desktop/bug_report_key.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

#include "i18n/shown_text.h"
#include "i18n/translate.h"

namespace korvex::qtwin {

namespace {

QString Tr(const char* english) { return QString::fromUtf8(i18n::Tr(english)); }

// A sentence naming the report's file.
QString AboutFile(const char* format, const QString& file) {
    return QString::fromStdString(i18n::Format(i18n::Tr(format), file.toUtf8().constData()));
}

}  // namespace

BugReportKey::BugReportKey(QWidget& window, Write write)
    : QObject(&window), m_window(window), m_write(std::move(write)) {
    auto* shortcut = new QShortcut(Key(), &window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &BugReportKey::Run);
    m_ask = [this] {
        return QFileDialog::getSaveFileName(&m_window, Tr(N_("Save a bug report")),
                                            QDir::home().filePath("korvex-bug-report.txt"),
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
    if (file.isEmpty()) return;
    if (const std::string why = m_write(file.toStdString()); !why.empty()) {
        m_tell(QString::fromStdString(i18n::Format(i18n::Tr(N_("Could not write the bug report "
                                                               "%s: %s.")),
                                                   file.toUtf8().constData(),
                                                   i18n::TranslateShown(why).c_str())),
               true);
        return;
    }
    m_tell(AboutFile(N_("Wrote the bug report %s. It holds the shifter's serial number: read it "
                        "before you send it."),
                     file),
           false);
}

}  // namespace korvex::qtwin
