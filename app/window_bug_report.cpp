/*
 * Binds the report key to a session, so that a report is written from the session's dialog and
 * window as they are at that moment.
 */
#include "app/window_bug_report.h"

#include <utility>

namespace korvex::app {

qtwin::BugReportKey& AddBugReportKey(qtwin::DesktopSession& session, const LinkRecording& recording,
                                     std::string record, std::string replay,
                                     const KeptDiagnostics& diag, const char* version) {
    // The function owns the writer and its strings but only refers to the session, which it asks
    // for the dialog at each call.
    return *new qtwin::BugReportKey(
        session.Window(),
        [&session, writer = WindowReportWriter(recording, std::move(record), std::move(replay),
                                               diag, version)](const std::string& file) {
            return writer.Write(file, session.Dialog(), session.Window());
        });
}

}  // namespace korvex::app
