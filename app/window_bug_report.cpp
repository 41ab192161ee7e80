#include "app/window_bug_report.h"

#include "res/dialog_template.h"

namespace korvex::app {

WindowFacts WindowFactsOf(qtwin::DesktopSession& session) {
    CZentraGearShiftDlg& dlg = session.Dialog();
    WindowFacts facts;
    facts.path = dlg.Shifter().Path();
    facts.linked = dlg.LinkOpen();
    facts.productId = dlg.Shifter().BootPid();
    facts.serial = session.Window().GetText(res::id::kSerialEdit);
    facts.firmware = dlg.Shifter().FirmwareVersion();
    facts.sequential = dlg.SequentialMode();
    return facts;
}

qtwin::BugReportKey& AddBugReportKey(qtwin::DesktopSession& session, std::string record,
                                     const KeptDiagnostics& diag, const char* version) {
    return *new qtwin::BugReportKey(session.Window(), [&session, &diag, record = std::move(record),
                                                       version](const std::string& file) {
        return WriteWindowBugReport(file, WindowFactsOf(session), record, diag.LastMinute(),
                                    version);
    });
}

}  // namespace korvex::app
