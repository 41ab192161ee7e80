#pragma once
// Ctrl+Shift+B in the Qt window: the bug report --bug-report writes, from
// what the window holds of its shifter (app/window_report_writer.h).
#include <string>

#include "app/kept_diagnostics.h"
#include "app/link_recording.h"
#include "app/window_report_writer.h"
#include "desktop/bug_report_key.h"
#include "desktop/desktop_session.h"

namespace korvex::app {

// Puts the key on the session's window (the window owns it), writing what
// WindowReportWriter writes. Session, recording and diag must outlive the
// window.
qtwin::BugReportKey& AddBugReportKey(qtwin::DesktopSession& session, const LinkRecording& recording,
                                     std::string record, std::string replay,
                                     const KeptDiagnostics& diag, const char* version);

}  // namespace korvex::app
