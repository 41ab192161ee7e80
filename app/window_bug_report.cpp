#include "app/window_bug_report.h"

#include "games/game_gate_check.h"
#include "i18n/translate.h"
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
    const GameViewState& games = dlg.Games();
    // The report is read by developers: English whatever the user's language.
    const i18n::EnglishOnly english;
    if (games.NoNodes()) {
        facts.games = games.NoticeText() + "\n";
    } else if (!games.Nodes().empty() || games.Table()) {
        for (const GameNode& n : games.Nodes()) {
            facts.games += "node " + n.nodes + ": " + (n.readable ? n.name : n.error) + "\n";
        }
        facts.games += games.Table() ? GameTableText(*games.Table())
                                     : std::string("(no test has passed on this link yet)\n");
    }
    return facts;
}

qtwin::BugReportKey& AddBugReportKey(qtwin::DesktopSession& session, const LinkRecording& recording,
                                     std::string record, std::string replay,
                                     const KeptDiagnostics& diag, const char* version) {
    return *new qtwin::BugReportKey(
        session.Window(), [&session, &recording, &diag, record = std::move(record),
                           replay = std::move(replay), version](const std::string& file) {
            const cli::WriteResult written =
                WriteWindowBugReport(file, WindowFactsOf(session), record, replay,
                                     record.empty() ? recording.KeptRecording() : std::string(),
                                     diag.LastMinute(), version);
            return written.Ok() ? std::string() : written.message;
        });
}

}  // namespace korvex::app
