#pragma once
// Ctrl+Shift+B in the window: the bug report --bug-report writes, from what
// the window holds of its shifter.
#include <string>

#include "app/bug_report.h"
#include "app/kept_diagnostics.h"
#include "app/link_recording.h"
#include "desktop/bug_report_key.h"
#include "desktop/desktop_session.h"

namespace korvex::app {

// What the session's window has read of its shifter so far.
WindowFacts WindowFactsOf(qtwin::DesktopSession& session);

// Puts the key on the session's window (the window owns it): the report
// holds the last minute of record, if it names one, else of what recording
// keeps in memory, and of diag's lines; it never replaces record or replay
// (the recording a simulated shifter plays). Session, recording and diag
// must outlive the window.
qtwin::BugReportKey& AddBugReportKey(qtwin::DesktopSession& session, const LinkRecording& recording,
                                     std::string record, std::string replay,
                                     const KeptDiagnostics& diag, const char* version);

}  // namespace korvex::app
