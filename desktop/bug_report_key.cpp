#include "desktop/bug_report_key.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

namespace korvex::qtwin {

BugReportKey::BugReportKey(QWidget& window, Write write)
    : QObject(&window), m_window(window), m_write(std::move(write)) {
    auto* shortcut = new QShortcut(Key(), &window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &BugReportKey::Run);
    m_ask = [this] {
        return QFileDialog::getSaveFileName(&m_window, QStringLiteral("Save a bug report"),
                                            QDir::home().filePath("korvex-bug-report.txt"),
                                            QStringLiteral("Text files (*.txt);;All files (*)"));
    };
    m_tell = [this](const QString& message, bool failed) {
        if (failed) {
            QMessageBox::warning(&m_window, QStringLiteral("Bug report"), message);
        } else {
            QMessageBox::information(&m_window, QStringLiteral("Bug report"), message);
        }
    };
}

void BugReportKey::Run() {
    const QString file = m_ask();
    if (file.isEmpty()) return;
    if (!m_write(file.toStdString())) {
        m_tell(QStringLiteral("Could not write the bug report %1.").arg(file), true);
        return;
    }
    m_tell(QStringLiteral("Wrote the bug report %1. It holds the shifter's serial number: read it "
                          "before you send it.")
               .arg(file),
           false);
}

}  // namespace korvex::qtwin
