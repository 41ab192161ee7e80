#pragma once
// Ctrl+Shift+B in the Win32 window: asks where to save the bug report (the
// common Save As dialog), has it written and tells where it went or why
// not, as the Qt window's key does (desktop/bug_report_key.h). The report
// itself is the program's; the window only asks and tells.
#include <functional>
#include <string>

#include "win32/window/shifter_window.h"

namespace korvex::win32 {

class BugReportKey {
public:
    // Writes the report to a file (UTF-8): empty when written, else why not
    // (plain English words for the user).
    using Write = std::function<std::string(const std::string& file)>;
    // Where to save (UTF-8): empty when the user cancels.
    using AskFile = std::function<std::string()>;
    // What to tell the user; failed when the report was not written.
    using Tell = std::function<void(const std::string& message, bool failed)>;

    // Takes the window's Ctrl+Shift+B; window must outlive the key.
    BugReportKey(ShifterWindow& window, Write write);
    ~BugReportKey();
    BugReportKey(const BugReportKey&) = delete;
    BugReportKey& operator=(const BugReportKey&) = delete;

    // Tests answer for the user; by default the Save As dialog and a
    // message box.
    void SetAskFile(AskFile ask) { m_ask = std::move(ask); }
    void SetTell(Tell tell) { m_tell = std::move(tell); }

    // What the key does.
    void Run();

private:
    ShifterWindow& m_window;
    Write m_write;
    AskFile m_ask;
    Tell m_tell;
};

// The Save As dialog's filter list from a Qt-style one ("Text files
// (*.txt);;All files (*)"): each name, then its patterns separated by ';',
// each ended by a zero, the list by another.
std::wstring SaveDialogFilter(const std::string& qtFilter);

}  // namespace korvex::win32
