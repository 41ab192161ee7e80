#pragma once
// What either window's Ctrl+Shift+B proposes and tells, without a toolkit
// (the Qt window's desktop/bug_report_key.*, the Win32 window's
// win32/window/bug_report_key.*).
#include <string>

namespace korvex::qtwin {

// The file name proposed in the save dialog, in the user's home folder.
inline constexpr char kBugReportFileName[] = "korvex-bug-report.txt";

// What to tell the user after the report was written to file (why empty) or
// not (why: plain English words, translated here), in the user's language.
struct BugReportOutcome {
    std::string message;
    bool failed = false;
};
BugReportOutcome BugReportOutcomeOf(const std::string& file, const std::string& why);

}  // namespace korvex::qtwin
