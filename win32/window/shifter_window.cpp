/*
 * Hosts the dialog in a real window: it creates the controls from a template, shows the pixel
 * surface the dialog draws on, and passes clicks, mouse moves, keys, timers and DPI changes to the
 * dialog. The dialog in turn reads and sets its controls by id, in English, while the controls
 * show translated text. After an event the dialog has handled, AfterDialogEvent brings the restore
 * button, the games button and the status line up to date. Closing goes through OnCloseRequest,
 * and m_closed then keeps later events away from the dialog. The dialog is attached from outside
 * and may be null, so most entry points check for it.
 */
#include "win32/window/shifter_window.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "desktop/tune_keys.h"
#include "display/panel_places.h"
#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "platform/wide_text_win32.h"
#include "shell/gear_shift_dlg.h"
#include "shell/status_text.h"
#include "win32/window/questions.h"
#include "win32/window/timer_host.h"

namespace korvex::win32 {

namespace {

using res::ControlKind;

constexpr wchar_t kClassName[] = L"korvex-tool dialog";

// The status line: below the step pictures, right of the step group box,
// above the Close button (panel pixels at 96 DPI, scaled like the panels).
constexpr int kProblemLeft = 588, kProblemTop = 312, kProblemWidth = 212, kProblemHeight = 112;
constexpr int kRestoreId = 2000;  // the restore control's own id, outside the template's
constexpr int kGamesId = 2001;    // the games button's
constexpr COLORREF kProblemColor = RGB(0xA0, 0x00, 0x00);
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Gives nothing for a key the fine-tune editor has no use for, which lets TuneKeyPressed leave
// that key to the ordinary handling. Shift matters here only for Tab.
std::optional<TuneKey> TuneKeyOf(UINT key, bool shift) {
    switch (key) {
        case VK_TAB:
            return shift ? TuneKey::BackTab : TuneKey::Tab;
        case VK_LEFT:
            return TuneKey::Left;
        case VK_RIGHT:
            return TuneKey::Right;
        case VK_UP:
            return TuneKey::Up;
        case VK_DOWN:
            return TuneKey::Down;
        case VK_RETURN:
            return TuneKey::Enter;
        case VK_ESCAPE:
            return TuneKey::Escape;
        default:
            return std::nullopt;
    }
}

RECT ToRect(const qtwin::PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A child's rectangle in its parent's client coordinates.
qtwin::PixelRect ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // The rectangle is converted as two points, its top left and bottom right corners.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return qtwin::PixelRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

HFONT MakeDialogFontOfHeight(int pixels) {
    // The negative height asks for a character height of that many pixels; a positive one would
    // mean the cell height, including internal leading, and give smaller letters.
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

HFONT MakeDialogFont(unsigned dpiY) {
    // An 8 point font: 8 * dpiY / 72 pixels, so 16 at 144 DPI.
    return MakeDialogFontOfHeight(qtwin::MulDiv(8, static_cast<int>(dpiY), 72));
}

ShifterWindow::ShifterWindow(const WindowOptions& options)
    : m_options(options), m_base(qtwin::BaseUnitsForDpi(options.dpiX, options.dpiY)) {
    // The surface covers the dialog alone. The extra width is added only to the window's frame,
    // and Paint fills that strip with the ground colour.
    const int width = qtwin::DluToPixelsX(res::kDialogWidthDlu, m_base);
    const int height = qtwin::DluToPixelsY(res::kDialogHeightDlu, m_base);
    m_surface = PixelSurface(width, height, 0xF0F0F0);
    m_font = MakeDialogFont(options.dpiY);
    m_ground = CreateSolidBrush(kGround);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &ShifterWindow::Procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The application icon, resource 1 (res/korvex-tool.rc).
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.hIconSm = cls.hIcon;
    cls.lpszClassName = kClassName;
    // The result is not needed: for a second window in the same process the class already exists,
    // and creation uses it.
    RegisterClassExW(&cls);

    // A fixed-size dialog frame: caption, system menu, minimize.
    RECT frame{0, 0, width + options.extraWidth, height};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const std::wstring caption = WideFromUtf8(res::kTemplateCaption);
    // The this pointer travels with the creation call, so that Procedure can store it and set
    // m_hwnd at WM_NCCREATE, before this call returns.
    m_hwnd = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT,
                             CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                             nullptr, nullptr, instance, this);
    // Needs m_hwnd as the parent, m_font for the texts and m_base for the positions, so it comes
    // last.
    BuildControls();
}

ShifterWindow::~ShifterWindow() {
    if (m_hwnd) {
        // With the pointer cleared, the messages sent during destruction go to the default
        // procedure and not to this half-destroyed object. WM_DESTROY therefore does not reach
        // Handle, and m_onDestroyed is not called on this path.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    // The fonts and the brush go after the window, since its child controls use them until they
    // are destroyed.
    DeleteObject(m_font);
    if (m_statusFont) DeleteObject(m_statusFont);
    DeleteObject(m_ground);
}

void ShifterWindow::ShowWindow() {
    ::ShowWindow(m_hwnd, SW_SHOW);
    UpdateWindow(m_hwnd);
}

void ShifterWindow::BuildControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const res::ControlTemplate& c : res::kControls) {
        // The template's English caption is what the dialog reads back; the
        // control shows it in the user's language.
        const std::string source(c.caption);
        const std::wstring shown = WideFromUtf8(i18n::TranslateShown(source));
        const wchar_t* cls = L"BUTTON";
        DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (c.tabStop ? WS_TABSTOP : 0);
        DWORD exStyle = 0;
        switch (c.kind) {
            case ControlKind::PushButton:
                style |= BS_PUSHBUTTON;
                break;
            case ControlKind::PushLikeCheckBox:
                style |= BS_AUTOCHECKBOX | BS_PUSHLIKE;
                break;
            case ControlKind::StaticText:
            case ControlKind::StaticTextTwoLines:
                cls = L"STATIC";
                // A one-line text must not wrap, even if its translation is too wide for the
                // control; a two-line text may.
                style |= SS_LEFT | (c.kind == ControlKind::StaticText ? SS_LEFTNOWORDWRAP : 0);
                break;
            case ControlKind::GroupBox:
                style |= BS_GROUPBOX;
                exStyle |= WS_EX_TRANSPARENT;
                break;
            case ControlKind::EditBox:
                // Shown, never edited: read-only rather than disabled, so the
                // serial number stays readable and can be copied.
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | ES_READONLY;
                exStyle |= WS_EX_CLIENTEDGE;
                break;
        }
        // Placed with the rest (PlaceControls).
        HWND w = CreateWindowExW(
            exStyle, cls, shown.c_str(), style, 0, 0, 0, 0, m_hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id >= 0 ? c.id : 0)), instance, nullptr);
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        // The serial box and Close are left enabled whatever the template says. The template's
        // value is kept in m_serialEnabled and m_closeEnabled instead, and IsEnabled reports that
        // to the dialog.
        const bool enabled = c.enabled || c.kind == ControlKind::EditBox || c.id == res::id::kClose;
        EnableWindow(w, enabled);
        if (c.kind == ControlKind::EditBox) m_serialEnabled = c.enabled;
        if (c.id == res::id::kClose) m_closeEnabled = c.enabled;
        // m_widgets, m_isGroup and m_tabStop run parallel to res::kControls: the same index means
        // the same control in all four. PlaceControls, Paint and TabStops rely on it, so no entry
        // may be skipped or reordered.
        m_widgets.push_back(w);
        m_isGroup.push_back(c.kind == ControlKind::GroupBox);
        m_tabStop.push_back(c.tabStop);
        // A control with a negative id is placed and painted like the others but cannot be reached
        // through Control, GetText or SetText.
        if (c.id >= 0) {
            m_byId[c.id] = w;
            m_ids.push_back(c.id);
            m_texts[c.id] = source;
        }
    }
    m_problem = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                                0, 0, 0, m_hwnd, nullptr, instance, nullptr);
    SendMessageW(m_problem, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    const std::wstring restore = WideFromUtf8(i18n::Tr(N_("Restore previous...")));
    // Created hidden and then disabled; UpdateRestoreButton shows it once the dialog has a place
    // for backups and enables it when there is one to go back to.
    m_restore = CreateWindowExW(0, L"BUTTON", restore.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0,
                                m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRestoreId)),
                                instance, nullptr);
    SendMessageW(m_restore, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    EnableWindow(m_restore, FALSE);
    m_games = std::make_unique<GamesButton>(m_hwnd, kGamesId);
    PlaceControls();
}

// The template's controls in dialog units at the layout's DPI, the status
// line and the restore control in panel pixels scaled like the panels.
void ShifterWindow::PlaceControls() {
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
        const qtwin::PixelRect r = qtwin::ControlRect(res::kControls[i], m_base);
        MoveWindow(m_widgets[i], r.left, r.top, r.Width(), r.Height(), FALSE);
    }
    const double sx = m_options.dpiX / 96.0;
    // At 96 DPI the status line's left edge stays at 588 and its top becomes 312 * 0.985 = 307.32,
    // cut to 307. At 144 DPI they are 882 and 460.
    const double sy = m_options.dpiY * 0.985 / 96.0;
    MoveWindow(m_problem, static_cast<int>(kProblemLeft * sx), static_cast<int>(kProblemTop * sy),
               static_cast<int>(kProblemWidth * sx), static_cast<int>(kProblemHeight * sy), FALSE);
    // Comes after the template's controls have moved, because it works out its free space from
    // their new rectangles.
    PlaceRestoreButton();
    m_games->Place(m_options.dpiX, m_options.dpiY, m_font);
}

SIZE ShifterWindow::FrameSizeFor(int clientWidth, int clientHeight) const {
    RECT frame{0, 0, clientWidth, clientHeight};
    // Windows 10 1607 and later: the frame at the monitor's DPI, which may
    // be another than the one the process started on.
    using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto adjust = user32 ? reinterpret_cast<Adjust>(reinterpret_cast<void*>(
                                     GetProcAddress(user32, "AdjustWindowRectExForDpi")))
                               : nullptr;
    // Without a known monitor DPI, or where the function is not there or fails, the older call is
    // used. The rectangle is set again first, so that nothing a failed call left in it is counted
    // twice.
    if (!m_monitorDpi || !adjust || !adjust(&frame, kStyle, FALSE, kExStyle, m_monitorDpi)) {
        frame = RECT{0, 0, clientWidth, clientHeight};
        AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    }
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void ShifterWindow::DpiChanged(unsigned monitorDpi, const RECT& suggested) {
    m_monitorDpi = monitorDpi;
    // The rule may choose a layout DPI other than the monitor's, while m_monitorDpi keeps the real
    // one for measuring the frame. Without a rule both axes take the monitor's DPI.
    const DialogDpi dpi =
        m_dpiRule ? m_dpiRule(monitorDpi, suggested) : DialogDpi{monitorDpi, monitorDpi};
    // Where Windows puts the window on the new monitor; its size is the
    // layout's (the same as the suggestion's unless --scale or the fit asked
    // for another).
    const POINT at{suggested.left, suggested.top};
    LayOutForDpi(dpi, &at);
}

// Lays everything out again in dependency order: units and surface, font, controls, dialog, what
// sits beside, status line, and last the frame, whose size depends on the surface and the extra
// width. A null topLeft keeps the window where it is.
void ShifterWindow::LayOutForDpi(DialogDpi dpi, const POINT* topLeft) {
    m_options.dpiX = dpi.x;
    m_options.dpiY = dpi.y;
    m_base = qtwin::BaseUnitsForDpi(dpi.x, dpi.y);
    m_surface = PixelSurface(qtwin::DluToPixelsX(res::kDialogWidthDlu, m_base),
                             qtwin::DluToPixelsY(res::kDialogHeightDlu, m_base), 0xF0F0F0);
    // The old font goes once nothing uses it (what sits beside takes the
    // new one too).
    HFONT old = m_font;
    m_font = MakeDialogFont(dpi.y);
    for (HWND w : m_widgets) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    SendMessageW(m_restore, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    PlaceControls();
    // The dialog's scale has to be set before the group box is enlarged, since EnlargeStepGroupBox
    // reads it to find the calibration box. PlaceControls has just put the group back to its
    // template size, so enlarging does not build on an earlier enlargement.
    if (m_dlg) {
        m_dlg->SetDpi(dpi.x, dpi.y);
        EnlargeStepGroupBox();
    }
    // The callback receives the scale, 1.5 for 144 DPI, and returns the width it takes up, which
    // goes into the frame size below.
    if (m_layOutBeside) m_options.extraWidth = m_layOutBeside(dpi.x / 96.0);
    // The status line's font fitted to its box anew.
    SendMessageW(m_problem, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    ShowStatus(m_statusText);
    DeleteObject(old);

    RECT now{};
    GetWindowRect(m_hwnd, &now);
    const POINT at = topLeft ? *topLeft : POINT{now.left, now.top};
    const SIZE frame = FrameSizeFor(m_surface.Width() + m_options.extraWidth, m_surface.Height());
    SetWindowPos(m_hwnd, nullptr, at.x, at.y, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The new surface holds none of the dialog's drawing yet, so the next paint has to run the
    // dialog's OnPaint and not just copy pixels.
    m_invalidated = true;
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

HWND ShifterWindow::Control(int id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// ---- Controls ---------------------------------------------------------------

std::string ShifterWindow::GetText(int id) {
    if (id == res::id::kSerialEdit) {
        HWND e = Control(id);
        if (!e) return {};
        // One more character than the text, because GetWindowTextW also writes a terminating null.
        // For an 8 character serial number the buffer has 9, the call returns 8, and the resize
        // drops the null.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(e)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(e, text.data(), static_cast<int>(text.size()))));
        return Utf8FromWide(text);
    }
    // What the dialog gave, in English, whatever the control shows.
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? std::string() : it->second;
}

void ShifterWindow::SetControlText(HWND control, const std::string& text) {
    SetWindowTextW(control, WideFromUtf8(text).c_str());
}

void ShifterWindow::SetText(int id, const std::string& text) {
    HWND w = Control(id);
    if (!w) return;
    if (id == res::id::kSerialEdit) {
        // The serial number, never translated.
        if (GetText(id) != text) SetControlText(w, text);
        return;
    }
    // The tick writes some texts again every 40 ms: the same text costs
    // nothing.
    auto it = m_texts.find(id);
    // Compares the English source, not the translated text in the control, so that no translation
    // has to be looked up for an unchanged text.
    if (it != m_texts.end() && it->second == text) return;
    m_texts[id] = text;
    SetControlText(w, i18n::TranslateShown(text));
}

void ShifterWindow::Enable(int id, bool enabled) {
    if (id == res::id::kSerialEdit) {
        // Only recorded: the edit box itself stays enabled, and IsEnabled gives the dialog back
        // what it set.
        m_serialEnabled = enabled;
        return;
    }
    if (id == res::id::kClose) {
        // Close needs no shifter: it stays usable.
        m_closeEnabled = enabled;
        return;
    }
    HWND w = Control(id);
    if (w && (IsWindowEnabled(w) != FALSE) != enabled) EnableWindow(w, enabled);
}

bool ShifterWindow::IsEnabled(int id) {
    if (id == res::id::kSerialEdit) return m_serialEnabled;
    if (id == res::id::kClose) return m_closeEnabled;
    HWND w = Control(id);
    return w && IsWindowEnabled(w);
}

void ShifterWindow::Show(int id, bool visible) {
    HWND w = Control(id);
    // The style bit is compared rather than IsWindowVisible, which is also false while the parent
    // window is hidden. SW_SHOWNA shows the control without activating it.
    if (w && ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0) != visible) {
        ::ShowWindow(w, visible ? SW_SHOWNA : SW_HIDE);
    }
}

bool ShifterWindow::IsVisible(int id) {
    // Its own state, whether or not the window is on screen yet.
    HWND w = Control(id);
    return w && (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ShifterWindow::SetCheck(int id, bool checked) {
    HWND w = Control(id);
    // Only push-like check boxes have a checked state. For another control or an unknown id the
    // call does nothing, and GetCheck answers false.
    if (w && (GetWindowLongW(w, GWL_STYLE) & BS_PUSHLIKE)) {
        SendMessageW(w, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool ShifterWindow::GetCheck(int id) {
    HWND w = Control(id);
    return w && (GetWindowLongW(w, GWL_STYLE) & BS_PUSHLIKE) &&
           SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ShifterWindow::FocusDialog() { SetFocus(m_hwnd); }

std::vector<int> ShifterWindow::Ids() { return m_ids; }

// ---- WindowPort ---------------------------------------------------------------

void ShifterWindow::Invalidate() {
    // The flag makes the next Paint call the dialog's OnPaint. During a paint no new one is
    // requested, since Paint clears the flag when OnPaint returns and shows the surface right
    // after.
    m_invalidated = true;
    if (!m_painting) InvalidateRect(m_hwnd, nullptr, FALSE);
}

void ShifterWindow::SurfaceChanged() {
    // While painting, the surface is shown at the end of the same paint.
    if (m_painting) return;
    // Invalidates just the areas written to, and leaves m_invalidated alone: Paint then copies the
    // surface without asking the dialog to draw again.
    for (const SurfaceArea& a : m_surface.TakeWritten()) {
        const RECT r{a.left, a.top, a.right, a.bottom};
        InvalidateRect(m_hwnd, &r, FALSE);
    }
}

void ShifterWindow::SetHandCursor() {
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    // Windows asks for the cursor again with WM_SETCURSOR; the flag lets Handle answer with the
    // hand until the next mouse move clears it.
    m_handCursor = true;
}

void ShifterWindow::SetTitle(const std::string& title) {
    SetWindowTextW(m_hwnd, WideFromUtf8(i18n::TranslateShown(title)).c_str());
}

void ShifterWindow::EnlargeStepGroupBox() {
    HWND group = Control(res::id::kStepGroup);
    HWND adjust = Control(res::id::kAdjust);
    HWND reTest = Control(res::id::kReTest);
    if (!group || !adjust || !reTest) return;
    qtwin::PixelRect r =
        qtwin::EnlargedStepGroupRect(ChildRect(group), ChildRect(adjust), ChildRect(reTest),
                                     qtwin::FrameOffsetForDpi(m_options.dpiX, m_options.dpiY));
    // The calibration box is drawn over the group's top: the group rises
    // until its title ends above the box, so that the title stays readable.
    if (m_dlg) {
        // The title's height comes from the font the controls use now, so this has to run after a
        // new m_font is made.
        HDC dc = GetDC(m_hwnd);
        HGDIOBJ old = SelectObject(dc, m_font);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
        for (const panel::Place& p : panel::PanelPlaces(m_dlg->ScaleX(), m_dlg->ScaleY())) {
            if (p.kind != panel::PlaceKind::CalibrationBox) continue;
            // The group only ever rises here, and as its bottom stays, it grows taller. With the
            // box's top at 100 and a text height of 13, the group's top is at most 100 - 13 - 1 =
            // 86.
            r.top = std::min(r.top, p.rect.top - static_cast<int>(tm.tmHeight) - 1);
        }
    }
    MoveWindow(group, r.left, r.top, r.Width(), r.Height(), TRUE);
}

// ---- the way back to the previous calibration ---------------------------------

// In the free strip left of Close, below the status line.
void ShifterWindow::PlaceRestoreButton() {
    const qtwin::PixelRect close = ChildRect(Control(res::id::kClose));
    const double sx = m_options.dpiX / 96.0;
    const int gap = static_cast<int>(std::lround(6 * sx));
    // Starts as the whole strip from the status line's left edge to one gap before Close, with the
    // height of Close.
    qtwin::PixelRect r{static_cast<int>(kProblemLeft * sx), close.top, close.left - gap,
                       close.bottom};
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
        // Group boxes are skipped because they enclose other controls and take up no room of their
        // own. Any other control that overlaps the strip pushes its left edge past itself: with a
        // right edge at 620 and a gap of 6, the strip begins at 626.
        if (m_widgets[i] == Control(res::id::kClose) || m_isGroup[i]) continue;
        const qtwin::PixelRect w = ChildRect(m_widgets[i]);
        if (w.left < r.right && r.left < w.right && w.top < r.bottom && r.top < w.bottom) {
            r.left = w.right + gap;
        }
    }
    MoveWindow(m_restore, r.left, r.top, r.Width(), r.Height(), FALSE);
}

void ShifterWindow::UpdateRestoreButton() {
    const bool keeps = m_dlg->Backups() != nullptr;
    std::optional<BackupFound> previous;
    // Once a restore has been written, no previous backup is offered, so the button stays visible
    // but disabled.
    if (keeps && !m_dlg->RestoreWritten()) previous = m_dlg->PreviousBackup();
    // Sums the button up in one string: empty for no backups at all (hidden), "-" for none to
    // restore (disabled), else the backup's time (enabled). Comparing it with the last one avoids
    // touching the button after events that change nothing.
    const std::string state = keeps ? (previous ? previous->savedAt : "-") : "";
    if (state == m_restoreState) return;
    m_restoreState = state;
    ::ShowWindow(m_restore, keeps ? SW_SHOWNA : SW_HIDE);
    EnableWindow(m_restore, previous.has_value());
}

void ShifterWindow::RestorePrevious() {
    if (!m_dlg || m_closed) return;
    // Looked up again at the click, since the button's state dates from the last update and the
    // backup's time is shown in the question.
    const std::optional<BackupFound> previous = m_dlg->PreviousBackup();
    if (!previous) return;
    const std::string when = BackupTimeText(previous->savedAt);
    const bool yes = m_askRestore ? m_askRestore(when) : AskAboutRestore(m_hwnd, when);
    // The question runs its own message loop, in which the window can be closed or the dialog
    // detached, so both are checked again before anything is restored.
    if (!yes || !m_dlg || m_closed) return;
    m_dlg->RestorePreviousBackup();
    AfterDialogEvent();
}

void ShifterWindow::AfterDialogEvent() {
    if (!m_dlg) return;
    UpdateRestoreButton();
    m_games->Update(m_dlg->Games());
    const StatusLines status = DialogStatus(*m_dlg);
    // Compared in English and shown only on a change, because ShowStatus measures the text in
    // several font sizes and would be costly after every mouse move.
    if (std::string text = status.Text(); text != m_statusText) {
        ShowStatus(text);
        m_statusText = std::move(text);
    }
    // The colour is chosen when the control asks for it in WM_CTLCOLORSTATIC, so a change of this
    // flag needs a repaint of its own, even with the same text.
    if (status.problem != m_problemShown) {
        m_problemShown = status.problem;
        InvalidateRect(m_problem, nullptr, TRUE);
    }
}

void ShifterWindow::ShowStatus(const std::string& english) {
    const std::wstring shown = WideFromUtf8(i18n::TranslateShown(english));
    RECT box{};
    GetClientRect(m_problem, &box);
    const int size = qtwin::MulDiv(8, static_cast<int>(m_options.dpiY), 72);
    // Sizes are tried from the normal one down to three quarters of it: at 144 DPI 16, 15, 14, 13
    // and 12 pixels. If none fits, the smallest is used and the text is cut off.
    const int smallest = std::max(1, size * 3 / 4);
    HDC dc = GetDC(m_problem);
    HFONT fitted = nullptr;
    for (int px = size; px >= smallest; --px) {
        // The normal size borrows m_font, which must not be deleted here. The smaller fonts belong
        // to this method, so fitted stays null while the normal one is in use.
        HFONT font = px == size ? m_font : MakeDialogFontOfHeight(px);
        HGDIOBJ old = SelectObject(dc, font);
        RECT needed{0, 0, box.right, 0};
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        // The font from the previous, larger try is released before this one takes its place.
        if (fitted) DeleteObject(fitted);
        fitted = px == size ? nullptr : font;
        // The width is checked as well, because a single word wider than the box widens the
        // measured rectangle instead of wrapping.
        if (needed.bottom <= box.bottom && needed.right <= box.right) break;
    }
    ReleaseDC(m_problem, dc);
    SendMessageW(m_problem, WM_SETFONT, reinterpret_cast<WPARAM>(fitted ? fitted : m_font), FALSE);
    // The previous fitted font is deleted only after the control has been given another one, as it
    // was using it until then.
    if (m_statusFont) DeleteObject(m_statusFont);
    m_statusFont = fitted;
    SetWindowTextW(m_problem, shown.c_str());
}

// ---- events -------------------------------------------------------------------

LRESULT CALLBACK ShifterWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message that carries the object. Earlier ones, such as WM_GETMINMAXINFO, find no
    // stored pointer and go to the default procedure.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<ShifterWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<ShifterWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT ShifterWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the surface covers the whole dialog
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, kGround);
            const bool problem = reinterpret_cast<HWND>(lParam) == m_problem && m_problemShown;
            SetTextColor(dc, problem ? kProblemColor : RGB(0, 0, 0));
            // The control paints its background with this brush but does not own it; the
            // destructor deletes it.
            return reinterpret_cast<LRESULT>(m_ground);
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const int id = LOWORD(wParam);
                if (id == kRestoreId) {
                    RestorePrevious();
                } else if (id == kGamesId) {
                    m_games->Open();
                } else if (m_byId.count(id)) {
                    Click(id);
                }
            }
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            Mouse(message, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // Restores the hand only over the dialog's own client area; child controls and the
            // frame keep their usual cursors.
            if (m_handCursor && LOWORD(lParam) == HTCLIENT &&
                reinterpret_cast<HWND>(wParam) == m_hwnd) {
                SetCursor(LoadCursorA(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_TIMER:
            if (m_onTimer && !m_closed) m_onTimer(static_cast<int>(wParam));
            return 0;
        // A timer request posted as a message, with the timer's id in wParam and its period in
        // milliseconds in lParam, so that the timer is set on the window's own thread.
        case kPostSetTimerMessage:
            if (!m_closed && m_onPostedTimer) {
                m_onPostedTimer(static_cast<int>(wParam), static_cast<std::uint32_t>(lParam));
            }
            return 0;
        case WM_DPICHANGED:
            // Per-monitor DPI (v2): Windows scales nothing; the window lays
            // itself out for the new monitor.
            DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            OnCloseRequest();
            return 0;
        case WM_DESTROY:
            // Cleared so that neither the destructor nor a later OnCloseRequest destroys the
            // window a second time.
            m_hwnd = nullptr;
            if (m_onDestroyed) m_onDestroyed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void ShifterWindow::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    // The dialog draws only after Invalidate; other paints, such as after the window was covered,
    // reuse the surface. m_painting keeps Invalidate and SurfaceChanged from requesting further
    // paints while the dialog draws.
    if (m_invalidated && m_dlg && !m_closed) {
        m_painting = true;
        m_dlg->OnPaint();
        m_painting = false;
        m_invalidated = false;
    }
    // Empties the list of written areas, so that the next SurfaceChanged does not invalidate what
    // this paint is about to show.
    m_surface.TakeWritten();
    // The surface around the child windows (the controls, the status line,
    // the lever pad), and under the group boxes, which only draw their frame
    // and title over it.
    for (HWND child = GetWindow(m_hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        const auto at = std::find(m_widgets.begin(), m_widgets.end(), child);
        if (at != m_widgets.end() && m_isGroup[static_cast<std::size_t>(at - m_widgets.begin())]) {
            continue;
        }
        const RECT r = ToRect(ChildRect(child));
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = m_surface.Width();
    bmi.bmiHeader.biHeight = -m_surface.Height();  // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(
        dc, 0, 0, static_cast<DWORD>(m_surface.Width()), static_cast<DWORD>(m_surface.Height()), 0,
        0, 0, static_cast<UINT>(m_surface.Height()), m_surface.Data(), &bmi, DIB_RGB_COLORS);
    // Beside the dialog (below the lever pad): the ground.
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (client.right > m_surface.Width()) {
        const RECT beside{m_surface.Width(), 0, client.right, client.bottom};
        FillRect(dc, &beside, m_ground);
    }
    EndPaint(m_hwnd, &ps);
    // The group boxes' frames and titles go over what was just shown.
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
        if (!m_isGroup[i]) continue;
        RECT r = ToRect(ChildRect(m_widgets[i]));
        RECT both{};
        // A group box outside the painted rectangle was not drawn over and still shows its frame.
        // The others are redrawn at once rather than with a later message, which keeps the gap
        // short.
        if (IntersectRect(&both, &r, &ps.rcPaint)) {
            RedrawWindow(m_widgets[i], nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
}

void ShifterWindow::Click(int id) {
    if (!m_dlg || m_closed) return;
    if (id == res::id::kClose) {
        OnCloseRequest();
        return;
    }
    // When the dialog reports the click as not handled, there is nothing new to show.
    if (!m_dlg->OnButtonClicked(id)) return;
    AfterDialogEvent();
}

void ShifterWindow::Mouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates are signed: while the mouse is captured the pointer can be left of or above
    // the window, and 0xFFFB has to arrive as -5, not 65531.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const unsigned flags = (wParam & MK_LBUTTON) ? kMouseLeftButton : 0u;
    if (message == WM_MOUSEMOVE) {
        // The hand cursor lasts until the pointer moves again, unless the
        // dialog sets it anew for this move.
        m_handCursor = false;
    }
    if (!m_dlg || m_closed) return;
    if (message == WM_MOUSEMOVE) {
        m_dlg->OnMouseMove(flags, x, y);
    } else if (message == WM_LBUTTONDOWN) {
        // The dialog itself takes the keyboard focus, as in the Qt window.
        SetFocus(m_hwnd);
        // Keeps a drag going outside the window and makes sure the button's release arrives here.
        SetCapture(m_hwnd);
        m_dlg->OnLButtonDown(flags, x, y);
    } else {
        ReleaseCapture();
        m_dlg->OnLButtonUp(flags, x, y);
    }
    // The dialog may have called SetHandCursor while handling this event; otherwise the arrow
    // comes back.
    if (!m_handCursor) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    AfterDialogEvent();
}

void ShifterWindow::CloseWithoutAsking() {
    m_askBeforeClose = false;
    OnCloseRequest();
}

void ShifterWindow::OnCloseRequest() {
    // Moved lines wait for Apply: closing would drop them, so the user
    // chooses.
    const bool linesWait =
        m_dlg && m_dlg->LinkOpen() && m_dlg->TuneEditor().Edited() &&
        (m_dlg->H8Step() >= STEP_H8_FINE_TUNE || m_dlg->SeqStep() >= STEP_SEQ_FINE_TUNE);
    if (!m_closed && m_askBeforeClose && linesWait) {
        const UnappliedLines choice =
            m_askUnapplied ? m_askUnapplied() : AskAboutUnappliedLines(m_hwnd);
        if (choice == UnappliedLines::Stay) return;
        // Runs the same path as a click on Apply, and has to come before m_closed is set, since
        // Click ignores everything after that.
        if (choice == UnappliedLines::Apply) Click(res::id::kApply);
    }
    // The Close button, the title bar and Alt+F4 all come here; the dialog's
    // close handler runs once.
    if (!m_closed) {
        // Set before OnClose runs, so that a close request arriving from within it does not start
        // it again.
        m_closed = true;
        ++m_closeRuns;
        if (m_dlg) m_dlg->OnClose();
    }
    // Sends WM_DESTROY before it returns, and its handler clears m_hwnd.
    if (m_hwnd) DestroyWindow(m_hwnd);
}

// ---- keys ---------------------------------------------------------------------

std::vector<HWND> ShifterWindow::TabStops() const {
    // Built anew for each key, because the dialog shows, hides and enables controls as its steps
    // change. The result follows the template's order and may be empty.
    std::vector<HWND> stops;
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
        HWND w = m_widgets[i];
        if (m_tabStop[i] && (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(w)) {
            stops.push_back(w);
        }
    }
    return stops;
}

bool ShifterWindow::TuneKeyPressed(UINT key, bool shift, HWND focused) {
    const auto tune = TuneKeyOf(key, shift);
    if (!tune) return false;
    const std::vector<HWND> stops = TabStops();
    // Tells the shared key handling where the focus is: on a control at all, on the first or the
    // last stop, and whether there are stops. The emptiness checks come first because front and
    // back need an element.
    const qtwin::TuneKeyFocus focus{focused != nullptr, !stops.empty() && focused == stops.front(),
                                    !stops.empty() && focused == stops.back(), !stops.empty()};
    switch (qtwin::TakeTuneKey(*m_dlg, *tune, shift, focus)) {
        case qtwin::TuneKeyResult::NotTaken:
            return false;
        case qtwin::TuneKeyResult::Taken:
            return true;
        case qtwin::TuneKeyResult::TakenFocusDialog:
            FocusDialog();
            return true;
        case qtwin::TuneKeyResult::FocusFirstStop:
            SetFocus(stops.front());
            return true;
        case qtwin::TuneKeyResult::FocusLastStop:
            SetFocus(stops.back());
            return true;
    }
    return false;
}

bool ShifterWindow::PreTranslate(const MSG& msg) {
    if (!m_hwnd || !m_dlg || m_closed) return false;
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // Keys meant for another window on this thread, such as a message box, are left alone.
    if (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)) return false;
    const UINT key = static_cast<UINT>(msg.wParam);
    // The high bit of the key state means pressed, which makes the value negative.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (key == 'B' && ctrl && shift && m_onBugReportKey) {
        m_onBugReportKey();
        return true;
    }
    HWND focus = GetFocus();
    // Stays -1 when the focus is on the dialog itself or on a child without a template id, such as
    // the restore button.
    int focused = -1;
    HWND focusedControl = nullptr;
    for (const auto& [id, w] : m_byId) {
        if (w == focus) {
            focused = id;
            focusedControl = w;
        }
    }
    // The serial box keeps its own keys; elsewhere a fine-tune step takes
    // the editing keys first.
    if (focused != res::id::kSerialEdit && TuneKeyPressed(key, shift, focusedControl)) {
        InvalidateRect(m_hwnd, nullptr, FALSE);
        AfterDialogEvent();
        return true;
    }
    DialogKey k = DialogKey::Other;
    if (key == VK_ESCAPE) {
        k = DialogKey::Escape;
    } else if (key == VK_RETURN) {
        k = DialogKey::Enter;
    }
    // The dialog is asked about every key that gets this far, with keys other than Escape and
    // Enter reported as Other, and can take Tab before it moves the focus.
    if (m_dlg->PreTranslateKeyDown(k, focused)) return true;
    if (key == VK_TAB) {
        // Tab between the controls in template order.
        const std::vector<HWND> stops = TabStops();
        if (stops.empty()) return true;
        auto at = std::find(stops.begin(), stops.end(), focus);
        std::size_t i = 0;
        if (at != stops.end()) {
            const std::size_t n = stops.size();
            const auto here = static_cast<std::size_t>(at - stops.begin());
            // Wraps round at both ends. With 5 stops, Tab on the last gives (4 + 1) % 5 = 0, and
            // Shift+Tab on the first gives (0 + 5 - 1) % 5 = 4; adding n keeps the unsigned value
            // from going below zero. With the focus elsewhere, Tab goes to the first stop and
            // Shift+Tab to the last.
            i = shift ? (here + n - 1) % n : (here + 1) % n;
        } else if (shift) {
            i = stops.size() - 1;
        }
        SetFocus(stops[i]);
        return true;
    }
    return false;
}

}  // namespace korvex::win32
