/*
 * Builds the dialog on a Qt window and feeds it events. The constructor creates window, timers and
 * dialog in that order, since the dialog's ports refer to the first two, then attaches the dialog
 * and initialises it. Afterwards timer ticks and device changes take the same path: skip a missing
 * or closed dialog, call its handler, then run the window's AfterDialogEvent. Two free functions
 * read the DPI and pixel ratio of the screen at the origin, with defaults for absent or odd
 * values.
 */
#include "desktop/desktop_session.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "i18n/translate.h"

namespace korvex::qtwin {

void ScreenDpi(unsigned& dpiX, unsigned& dpiY) {
    dpiX = dpiY = 96;
    QScreen* screen = QGuiApplication::screenAt(QPoint(0, 0));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const double x = screen->logicalDotsPerInchX();
    const double y = screen->logicalDotsPerInchY();
    // Each axis is checked on its own, and NaN fails the comparison too, so a bad value leaves 96.
    // A value of 143.9 gives 144.
    if (x >= 1.0 && x < 10000.0) dpiX = static_cast<unsigned>(std::lround(x));
    if (y >= 1.0 && y < 10000.0) dpiY = static_cast<unsigned>(std::lround(y));
}

double ScreenPixelRatio() {
    QScreen* screen = QGuiApplication::screenAt(QPoint(0, 0));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const double r = screen->devicePixelRatio();
    return r >= 1.0 && r <= 8.0 ? r : 1.0;
}

DesktopSession::DesktopSession(HidHost* host, Diagnostics& diag, const SessionOptions& options,
                               Clock* clock, TimerHost* timers) {
    m_window = std::make_unique<ShifterWindow>(
        WindowOptions{options.dpiX, options.dpiY, options.pixelRatio});
    if (!timers) {
        // The callback reaches m_dlg, which is still null here; DeliverTimer checks for that.
        m_qtTimers = std::make_unique<QtTimerHost>([this](int id) { DeliverTimer(id); });
        timers = m_qtTimers.get();
    }
    DialogPorts ports{clock ? *clock : m_steadyClock,
                      *timers,
                      *m_window,
                      diag,
                      host,
                      *m_window,
                      m_text,
                      nullptr,  // the link's own reader and writer threads
                      nullptr};
    DialogOptions dialogOptions;
    dialogOptions.skipSeq = options.skipSeq;
    // The dialog draws into the window's surface, which has the device's
    // pixels: it lays its panels out for the device's DPI.
    dialogOptions.dpiX = static_cast<unsigned>(std::lround(options.dpiX * options.pixelRatio));
    // For example, 96 DPI at a pixel ratio of 2 gives 192.
    dialogOptions.dpiY = static_cast<unsigned>(std::lround(options.dpiY * options.pixelRatio));
    m_dlg = std::make_unique<CZentraGearShiftDlg>(ports, dialogOptions);
    m_dlg->SetBackups(options.backups);
    m_dlg->SetGameViews(options.games);
    m_window->Attach(m_dlg.get());
    m_dlg->OnInitDialog();
    m_window->AfterDialogEvent();
}

DesktopSession::~DesktopSession() {
    // The dialog (and its link threads) go before the window and timers it
    // talks to.
    m_window->Attach(nullptr);
    // Detached above before the delete, so that the window is not left with a pointer to it.
    m_dlg.reset();
}

void DesktopSession::DeliverTimer(int id) {
    if (!m_dlg || m_dlg->Closed()) return;
    m_dlg->OnTimer(id);
    m_window->AfterDialogEvent();
}

void DesktopSession::NotifyDeviceChange() {
    if (!m_dlg || m_dlg->Closed()) return;
    m_dlg->OnDeviceChange();
    m_window->AfterDialogEvent();
}

}  // namespace korvex::qtwin
