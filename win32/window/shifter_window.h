#pragma once
// The main dialog as a Win32 window: the controls of dialog template 102 as
// child windows (their ids, captions, the dialog font, template order as tab
// order), the client surface the dialog draws into shown with
// SetDIBitsToDevice, and the routing of clicks, keys, mouse and close to the
// dialog's handlers, by the same rules as the Qt window.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/dialog_units.h"
#include "platform/controls.h"
#include "platform/pixel_surface.h"
#include "platform/window.h"
#include "platform/windows_api_win32.h"
#include "win32/window/games_button.h"

namespace korvex {
class CZentraGearShiftDlg;
}

namespace korvex::win32 {

// What to do with boundary lines moved but not yet applied when the window
// is closed.
enum class UnappliedLines { Apply, Discard, Stay };

// A layout's DPI, in physical pixels.
struct DialogDpi {
    unsigned x = 96, y = 96;
};

struct WindowOptions {
    unsigned dpiX = 96;  // the layout's DPI, in physical pixels
    unsigned dpiY = 96;
    // Room on the right of the dialog for what sits beside it (the lever
    // pad), in pixels.
    int extraWidth = 0;
};

// Implements the dialog's Controls and WindowPort. Build it, build the
// dialog on it, Attach the dialog, run OnInitDialog, then Show it.
class ShifterWindow final : public WindowPort, public Controls {
public:
    explicit ShifterWindow(const WindowOptions& options);
    ~ShifterWindow() override;
    ShifterWindow(const ShifterWindow&) = delete;
    ShifterWindow& operator=(const ShifterWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    void Attach(CZentraGearShiftDlg* dlg) { m_dlg = dlg; }
    // Called after every handler the window or its timers ran on the dialog.
    void AfterDialogEvent();
    void ShowWindow();

    // The message loop hands every message here first: the dialog's keys
    // (Tab, arrows, Enter, Escape, the fine-tune keys, Ctrl+Shift+B) are
    // taken before the focused control sees them. True when taken.
    bool PreTranslate(const MSG& msg);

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
    HWND Control(int id) const;
    HFONT Font() const { return m_font; }
    int DialogWidth() const { return m_surface.Width(); }
    int DialogHeight() const { return m_surface.Height(); }
    // The status line's text as shown.
    std::string StatusText() const { return m_statusText; }
    HWND StatusLine() const { return m_problem; }
    int CloseHandlerRuns() const { return m_closeRuns; }
    bool Closed() const { return m_closed; }
    // Runs every WM_TIMER of the window (the session's timer delivery).
    void SetOnTimer(std::function<void(int)> onTimer) { m_onTimer = std::move(onTimer); }
    // Runs for every timer start another thread posted (TimerHost::PostSetTimer).
    void SetOnPostedTimer(std::function<void(int, std::uint32_t)> onPosted) {
        m_onPostedTimer = std::move(onPosted);
    }
    void SetOnDestroyed(std::function<void()> onDestroyed) {
        m_onDestroyed = std::move(onDestroyed);
    }
    // The window moved to a monitor of another DPI (WM_DPICHANGED): rule
    // gives the layout's DPI for the monitor's and the rectangle Windows
    // suggests (by default the monitor's; the program applies --scale and
    // the fit to the work area). The window is then laid out afresh at it.
    using DpiRule = std::function<DialogDpi(unsigned monitorDpi, const RECT& suggested)>;
    void SetDpiRule(DpiRule rule) { m_dpiRule = std::move(rule); }
    // Lays out what sits beside the dialog after the window was laid out for
    // another DPI (factor: its DPI / 96); returns its width.
    void SetOnLaidOutBeside(std::function<int(double factor)> layOut) {
        m_layOutBeside = std::move(layOut);
    }
    // Lays the window out for a DPI, as at the start: the controls, fonts,
    // status line, panels and frame; the window's top left at topLeft (or
    // where it is).
    void LayOutForDpi(DialogDpi dpi, const POINT* topLeft = nullptr);
    unsigned DpiX() const { return m_options.dpiX; }
    unsigned DpiY() const { return m_options.dpiY; }
    // Ctrl+Shift+B.
    void SetOnBugReportKey(std::function<void()> onKey) { m_onBugReportKey = std::move(onKey); }
    // Asked when the user closes the window while moved lines wait for
    // Apply; by default a task dialog (Escape stays). Tests answer.
    void SetUnappliedQuestion(std::function<UnappliedLines()> ask) {
        m_askUnapplied = std::move(ask);
    }
    // Asked before a restore with the backup's time; by default a task
    // dialog (Escape cancels).
    void SetRestoreQuestion(std::function<bool(const std::string&)> ask) {
        m_askRestore = std::move(ask);
    }
    HWND RestoreButton() const { return m_restore; }
    // What games see: the button and its box.
    GamesButton& Games() const { return *m_games; }
    // Closes without asking anything: a console close or Ctrl+C has nobody
    // to answer, and the link must still be closed properly.
    void CloseWithoutAsking();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void Paint();
    void Click(int id);
    void Mouse(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCloseRequest();
    void PlaceControls();
    void PlaceRestoreButton();
    // The window's frame around the client area, at the monitor's DPI.
    SIZE FrameSizeFor(int clientWidth, int clientHeight) const;
    void DpiChanged(unsigned monitorDpi, const RECT& suggested);
    void UpdateRestoreButton();
    void RestorePrevious();
    std::vector<HWND> TabStops() const;
    bool TuneKeyPressed(UINT key, bool shift, HWND focused);
    void SetControlText(HWND control, const std::string& text);
    // The status line's text, drawn smaller (down to three quarters of the
    // dialog font) when its wrapped lines would not fit the box.
    void ShowStatus(const std::string& english);

    CZentraGearShiftDlg* m_dlg = nullptr;
    WindowOptions m_options;
    qtwin::BaseUnits m_base;
    PixelSurface m_surface;
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    HBRUSH m_ground = nullptr;
    std::vector<HWND> m_widgets;  // template order
    std::vector<bool> m_isGroup;  // per m_widgets: group boxes paint over the surface
    std::vector<bool> m_tabStop;  // per m_widgets
    std::map<int, HWND> m_byId;
    std::map<int, std::string> m_texts;  // what each control was given (English)
    std::vector<int> m_ids;
    HWND m_problem = nullptr;      // the status line
    HFONT m_statusFont = nullptr;  // its font fitted to its text, when smaller
    bool m_problemShown = false;
    std::string m_statusText;
    bool m_serialEnabled = true;
    bool m_closeEnabled = true;
    bool m_painting = false;
    bool m_invalidated = true;
    bool m_handCursor = false;
    bool m_closed = false;
    bool m_askBeforeClose = true;
    int m_closeRuns = 0;
    HWND m_restore = nullptr;
    std::string m_restoreState;
    std::unique_ptr<GamesButton> m_games;
    std::function<void(int)> m_onTimer;
    std::function<void(int, std::uint32_t)> m_onPostedTimer;
    std::function<void()> m_onDestroyed;
    std::function<void()> m_onBugReportKey;
    DpiRule m_dpiRule;
    std::function<int(double)> m_layOutBeside;
    unsigned m_monitorDpi = 0;  // the DPI of the monitor the window is on; 0: the layout's
    std::function<UnappliedLines()> m_askUnapplied;
    std::function<bool(const std::string&)> m_askRestore;
};

// The controls' ground and the dialog's panels' ground.
constexpr COLORREF kGround = RGB(0xF0, 0xF0, 0xF0);

// The dialog font (8 points, Tahoma as the template asks) at a DPI, or at a
// character height in pixels.
HFONT MakeDialogFont(unsigned dpiY);
HFONT MakeDialogFontOfHeight(int pixels);

}  // namespace korvex::win32
