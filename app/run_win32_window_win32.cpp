#include "app/kept_diagnostics.h"
#include "app/run_window_win32.h"
#include "app/stream_diagnostics.h"
#include "app/window_report_writer.h"
#include "cli/window_backups.h"
#include "simulated_shifter/simulated_game_view.h"

namespace korvex::win32 {

int RunWin32Window(const cli::CommandLine& cl, app::LinkRecording& linkRecording,
                   const char* version) {
    WindowRequest request;
    request.skipSeq = cl.skipSeq;
    // Each of these implies the simulated shifter, whose pad sits beside
    // the dialog.
    request.simulate = cl.simulate || cl.demo || cl.sequential || !cl.replay.empty();
    request.demo = cl.demo;
    request.sequential = cl.sequential;
    // The command line has checked the word.
    sim::ParseGameFault(cl.request.gameFault, request.gameFault);
    request.verbose = cl.verbose;
    request.scale = cl.scale;
    request.reportRateHz = cl.reportRateHz;
    request.replay = linkRecording.Replay();
    // Without --record the window keeps the last minute of its link.
    linkRecording.KeepLastMinute();
    // The window keeps backups where the terminal's restore keeps them.
    cli::FolderBackups backups("", version);
    request.backups = &backups;
    request.wrapHost = [&linkRecording](HidHost* host) { return linkRecording.Wrap(host); };
    // The last minute of the diagnostic lines goes into a bug report written
    // from the window (Ctrl+Shift+B), with the link's kept minute.
    app::StreamDiagnostics stream(cl.verbose);
    app::KeptDiagnostics diag(stream);
    request.diag = &diag;
    const app::WindowReportWriter writer(linkRecording, cl.record, cl.replay, diag, version);
    request.writeBugReport = [&writer](const std::string& file, CZentraGearShiftDlg& dlg,
                                       Controls& controls) {
        return writer.Write(file, dlg, controls);
    };
    return RunWindow(request);
}

}  // namespace korvex::win32
