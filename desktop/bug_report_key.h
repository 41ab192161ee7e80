#pragma once
// A key of the window that writes a bug report: Ctrl+Shift+B asks where to
// save it (a file dialog), has it written and says where it went. The
// report itself is the program's (app/); the window only asks and tells.
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace korvex::qtwin {

class BugReportKey final : public QObject {
    Q_OBJECT
public:
    // Writes the report to a file; empty when written, else why not (plain
    // words for the user).
    using Write = std::function<std::string(const std::string& file)>;
    // Where to save: empty when the user cancels.
    using AskFile = std::function<QString()>;
    // What to tell the user; failed when the report was not written.
    using Tell = std::function<void(const QString& message, bool failed)>;

    static QKeySequence Key() { return QKeySequence(QStringLiteral("Ctrl+Shift+B")); }

    // The key works anywhere in window's top-level window.
    BugReportKey(QWidget& window, Write write);

    // Tests answer for the user; by default a file dialog and a message box.
    void SetAskFile(AskFile ask) { m_ask = std::move(ask); }
    void SetTell(Tell tell) { m_tell = std::move(tell); }

    // What the key does.
    void Run();

private:
    QWidget& m_window;
    Write m_write;
    AskFile m_ask;
    Tell m_tell;
};

}  // namespace korvex::qtwin
