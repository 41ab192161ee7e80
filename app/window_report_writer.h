#pragma once
// What Ctrl+Shift+B writes in either window (Qt's, Win32's), without a
// toolkit: the window's facts read through the dialog and its controls, the
// link's kept minute and the last minute of diagnostic lines.
#include <string>

#include "app/bug_report.h"
#include "app/kept_diagnostics.h"
#include "app/link_recording.h"
#include "platform/controls.h"

namespace korvex {
class CZentraGearShiftDlg;
}

namespace korvex::app {

// What the window has read of its shifter so far: the dialog's facts, the
// serial number as its box shows it.
WindowFacts WindowFactsOf(CZentraGearShiftDlg& dlg, Controls& controls);

class WindowReportWriter {
public:
    // The report holds the last minute of record, if it names one, else of
    // what recording keeps in memory, and of diag's lines; it never replaces
    // record or replay (the recording a simulated shifter plays). recording
    // and diag must outlive the writer.
    WindowReportWriter(const LinkRecording& recording, std::string record, std::string replay,
                       const KeptDiagnostics& diag, const char* version);

    // Writes the report of dlg's window to file (UTF-8): empty when written,
    // else why not, in plain words for the user.
    std::string Write(const std::string& file, CZentraGearShiftDlg& dlg, Controls& controls) const;

private:
    const LinkRecording& m_recording;
    std::string m_record;
    std::string m_replay;
    const KeptDiagnostics& m_diag;
    const char* m_version;
};

}  // namespace korvex::app
