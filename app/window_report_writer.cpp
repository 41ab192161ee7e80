/*
 * Collects what the window knows of its shifter and turns it into a bug report file. WindowFactsOf
 * takes a snapshot from the dialog and its controls; Write adds the diagnostic lines and, where no
 * recording file is named, the link's kept recording. The writer caches no facts between calls, so
 * a report shows the state at the moment it is asked for.
 */
#include "app/window_report_writer.h"

#include <utility>

#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "res/dialog_template.h"
#include "shell/gear_shift_dlg.h"

namespace korvex::app {

WindowFacts WindowFactsOf(CZentraGearShiftDlg& dlg, Controls& controls) {
    WindowFacts facts;
    facts.path = dlg.Shifter().Path();
    facts.linked = dlg.LinkOpen();
    facts.productId = dlg.Shifter().BootPid();
    facts.serial = controls.GetText(res::id::kSerialEdit);
    facts.firmware = dlg.Shifter().FirmwareVersion();
    facts.sequential = dlg.SequentialMode();
    const GameViewState& games = dlg.Games();
    // The report is read by developers: English whatever the user's language.
    const i18n::EnglishOnly english;
    // Three cases: a notice alone, the nodes followed by the table or its placeholder, or, with
    // neither nodes nor table, an empty text.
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

// The version is kept as a pointer, not copied, so its text must outlive the writer as well.
WindowReportWriter::WindowReportWriter(const LinkRecording& recording, std::string record,
                                       std::string replay, const KeptDiagnostics& diag,
                                       const char* version)
    : m_recording(recording),
      m_record(std::move(record)),
      m_replay(std::move(replay)),
      m_diag(diag),
      m_version(version) {}

std::string WindowReportWriter::Write(const std::string& file, CZentraGearShiftDlg& dlg,
                                      Controls& controls) const {
    const cli::WriteResult written =
        WriteWindowBugReport(file, WindowFactsOf(dlg, controls), m_record, m_replay,
                             m_record.empty() ? m_recording.KeptRecording() : std::string(),
                             m_diag.LastMinute(), m_version);
    return written.Ok() ? std::string() : written.message;
}

}  // namespace korvex::app
