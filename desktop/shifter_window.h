#pragma once
// The main dialog as a Qt window: the controls of dialog template 102 placed
// from their dialog units, the client surface the dialog draws into, and the
// routing of clicks, keys, mouse and close to the dialog's handlers.
#include <QAccessible>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/dialog_units.h"
#include "display/panel_places.h"
#include "platform/controls.h"
#include "platform/pixel_surface.h"
#include "platform/window.h"

namespace korvex {
class CZentraGearShiftDlg;
}

namespace korvex::qtwin {

class PanelOverlay;
class GamesBox;

// The palette of the dialog's controls, whatever the desktop's.
QPalette LightPalette();

// What to do with boundary lines moved but not yet applied, where going on
// would drop them.
enum class UnappliedLines { Apply, Discard, Stay };
// Where the question comes: closing the window, Adjust (calibrate again),
// ReTest (test again), or the shifter linked again after an unplug dropped
// the link (Apply or Discard only).
enum class LinesAt { Close, Adjust, ReTest, Replug };

struct WindowOptions {
    unsigned dpiX = 96;  // the layout's DPI, in window coordinates
    unsigned dpiY = 96;
    // Device pixels per window coordinate (2 on a 200 % desktop). The client
    // surface has the device's pixels, so the panels are drawn sharp.
    double pixelRatio = 1.0;
};

// Implements the dialog's Controls and WindowPort. Build it, build the
// dialog on it, Attach the dialog, run OnInitDialog, then show it.
class ShifterWindow final : public QWidget,
                            public WindowPort,
                            public Controls,
                            private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit ShifterWindow(const WindowOptions& options, QWidget* parent = nullptr);
    ~ShifterWindow() override;

    void Attach(CZentraGearShiftDlg* dlg) { m_dlg = dlg; }
    // Called after every handler the window or its timers ran on the
    // dialog: shows the dialog's link problem, if any.
    void AfterDialogEvent();

    // ---- Controls ----------------------------------------------------------
    std::string GetText(int id) override;
    void SetText(int id, const std::string& text) override;
    void Enable(int id, bool enabled) override;
    bool IsEnabled(int id) override;
    void Show(int id, bool visible) override;
    bool IsVisible(int id) override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) override;
    void FocusDialog() override;
    std::vector<int> Ids() override;

    // ---- WindowPort ----------------------------------------------------------
    PixelSurface& ClientSurface() override { return m_surface; }
    void Invalidate() override;
    void SurfaceChanged() override;
    void SetHandCursor() override;
    void SetTitle(const std::string& title) override;
    void EnlargeStepGroupBox() override;

    // ---- for the program and its tests --------------------------------------
    QWidget* Control(int id) const;
    // Every template control in template order (group boxes and the note
    // without an id included).
    const std::vector<QWidget*>& TemplateWidgets() const { return m_widgets; }
    BaseUnits Base() const { return m_base; }
    // The status line, and its text when it tells why a shifter cannot be
    // used (empty otherwise).
    QString StatusText() const;
    // Shows a status text the dialog wrote (English) in the user's language,
    // drawn smaller when its lines would not fit the status box.
    void ShowStatus(const std::string& english);
    QString LinkProblemText() const;
    const PanelOverlay& Overlay() const { return *m_overlay; }
    // The drawn places' stand-ins for assistive technology.
    const std::vector<std::pair<panel::Place, QWidget*>>& Regions() const { return m_regions; }
    double PixelRatio() const { return m_options.pixelRatio; }
    int CloseHandlerRuns() const { return m_closeRuns; }
    // Asked when the user closes the window, or presses Adjust or ReTest,
    // while moved lines wait for Apply; by default a message box (Escape
    // stays). Tests answer for the user.
    void SetUnappliedQuestion(std::function<UnappliedLines(LinesAt)> ask) {
        m_askUnapplied = std::move(ask);
    }
    // The control that restores the newest backup differing from what the
    // shifter holds; shown when the dialog keeps backups.
    QPushButton* RestoreButton() const { return m_restore; }
    // What games see: the Test step's gate table, or the notice of none.
    GamesBox& Games() const { return *m_games; }
    // Asked before a restore, with the backup's time ("2026-12-15 11:50:00
    // UTC"); by default a message box (Escape cancels). Tests answer.
    void SetRestoreQuestion(std::function<bool(const std::string&)> ask) {
        m_askRestore = std::move(ask);
    }
    // Closes without asking anything: a signal or a lost display has nobody
    // to answer, and the link must still be closed properly.
    void CloseWithoutAsking();

signals:
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void MakeRegions();
    // Gives each drawn place's stand-in the state it shows now.
    void DescribePlaces();
    void accessibilityActiveChanged(bool active) override;
    void Click(int id);
    // Moved lines wait for Apply.
    bool LinesWait() const;
    // Whether this click of a button would drop moved lines.
    bool DropsLines(int id);
    UnappliedLines AskAboutLines(LinesAt at);
    // Lines kept over an unplug, the same shifter back: store them or not.
    void OfferKeptLines();
    void PlaceRestoreButton();
    void RestorePrevious();
    void UpdateRestoreButton();
    unsigned MouseFlags(const QMouseEvent* event) const;
    QPoint DevicePoint(const QMouseEvent* event) const;
    // The areas where the surface differs from what was last handed to the
    // screen; they are then counted as handed over.
    QRegion TakeSurfaceChanges();
    // Repaints changed areas (widget coordinates) from the surface as it is.
    void ShowChanges(const QRegion& changed);
    QRect WidgetRect(int x0, int y0, int x1, int y1) const;
    // The controls Tab visits now, in tab order.
    std::vector<QWidget*> TabStops() const;
    // A key the fine-tune lines may take; true when taken.
    bool TuneKeyPressed(const QKeyEvent* key, QWidget* focused);

    CZentraGearShiftDlg* m_dlg = nullptr;
    WindowOptions m_options;
    BaseUnits m_base;
    PixelSurface m_surface;
    PixelSurface m_shown;  // the surface as last handed to the screen
    std::vector<QWidget*> m_widgets;
    std::map<int, QWidget*> m_byId;
    // The text last set or read on each control whose text only the program
    // sets (all but the line edit): the dialog compares its labels with what
    // they show on every tick.
    std::map<int, std::string> m_texts;
    std::vector<int> m_ids;
    QLabel* m_problem = nullptr;  // the status line
    bool m_problemShown = false;
    bool m_serialEnabled = true;  // the dialog's state of the read-only serial box
    bool m_closeEnabled = true;   // the dialog's state of Close, always usable
    PanelOverlay* m_overlay = nullptr;
    std::vector<std::pair<panel::Place, QWidget*>> m_regions;
    // What each region and the status line were last given, compared on
    // every tick without asking the widgets.
    std::vector<std::string> m_regionStates;
    // Whether assistive technology listens: only then are the places
    // described (the map's description changes with every report).
    bool m_describePlaces = QAccessible::isActive();
    std::string m_statusText;
    QFont m_statusFont;  // the status line's font before any text was fitted
    bool m_painting = false;
    // Areas of our own update() not painted yet: the surface is current there.
    QRegion m_pending;
    bool m_invalidated = true;  // the dialog must redraw before showing
    bool m_handCursor = false;
    bool m_closed = false;
    bool m_askBeforeClose = true;
    std::function<UnappliedLines(LinesAt)> m_askUnapplied;
    bool m_offeringKept = false;  // the kept lines' question is open
    int m_closeRuns = 0;
    QPushButton* m_restore = nullptr;
    GamesBox* m_games = nullptr;
    std::string m_restoreState;  // what the restore control last showed
    std::function<bool(const std::string&)> m_askRestore;
};

}  // namespace korvex::qtwin
