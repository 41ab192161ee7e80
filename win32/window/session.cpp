/*
 * Builds the window, its timers and the dialog, joins them and carries events between them. A
 * timer message goes from the window to DeliverTimer and on to the dialog, after which the window
 * refreshes what it shows of the dialog's state. The order of construction and teardown matters,
 * because the dialog works through the other parts.
 */
#include "win32/window/session.h"

namespace korvex::win32 {

Session::Session(HidHost* host, Diagnostics& diag, const SessionOptions& options, Clock* clock) {
    m_window = std::make_unique<ShifterWindow>(
        WindowOptions{options.dpiX, options.dpiY, options.extraWidth});
    // Needs the window's handle, so the window is made first.
    m_timers = std::make_unique<Win32TimerHost>(m_window->Handle());
    m_window->SetOnTimer([this](int id) { DeliverTimer(id); });
    m_window->SetOnPostedTimer(
        [this](int id, std::uint32_t periodMs) { m_timers->SetTimer(id, periodMs); });
    DialogPorts ports{clock ? *clock : m_steadyClock,
                      *m_timers,
                      *m_window,
                      diag,
                      host,
                      *m_window,
                      m_text,
                      nullptr,  // the link's own reader and writer threads
                      nullptr};
    DialogOptions dialogOptions;
    dialogOptions.skipSeq = options.skipSeq;
    dialogOptions.dpiX = options.dpiX;
    dialogOptions.dpiY = options.dpiY;
    m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, dialogOptions);
    // Backups, game views and the attached window are all in place before OnInitDialog runs.
    m_dlg->SetBackups(options.backups);
    m_dlg->SetGameViews(options.games);
    m_window->Attach(m_dlg.get());
    m_dlg->OnInitDialog();
    m_window->AfterDialogEvent();
    if (options.writeBugReport) {
        m_bugReport = std::make_unique<BugReportKey>(
            *m_window, [this, write = options.writeBugReport](const std::string& file) {
                return write(file, *m_dlg, *m_window);
            });
    }
}

Session::~Session() {
    // The dialog (and its link threads) go before the window and timers it
    // talks to.
    m_bugReport.reset();
    // Detached first, so that a message handled during the dialog's destruction finds no dialog to
    // call.
    m_window->Attach(nullptr);
    m_dlg.reset();
}

void Session::DeliverTimer(int id) {
    if (!m_dlg || m_dlg->Closed()) return;
    m_dlg->OnTimer(id);
    m_window->AfterDialogEvent();
}

void Session::NotifyDeviceChange() {
    if (!m_dlg || m_dlg->Closed()) return;
    m_dlg->OnDeviceChange();
    m_window->AfterDialogEvent();
}

}  // namespace korvex::win32
