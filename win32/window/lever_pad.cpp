/*
 * Shows a simulated shifter's lever as a knob in a square and lets the user move it by dragging,
 * with gate buttons or through a timed demo. Input goes to the simulated shifter and painting
 * reads the position back from it, so the knob shows where the lever is, not where it was sent.
 * Moves and mode changes start a refresh timer, which stops once the last painted state is still
 * current. Window messages reach the object through a pointer in the window's user data, set
 * during creation and cleared before destruction.
 */
#include "win32/window/lever_pad.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "desktop/lever_pad_layout.h"
#include "i18n/translate.h"
#include "platform/wide_text_win32.h"

namespace korvex::win32 {

namespace {

constexpr wchar_t kClassName[] = L"korvex-tool lever pad";

// The refresh timer runs while the lever moves, the demo start timer fires once, and the demo
// timer repeats.
constexpr UINT_PTR kRefreshTimer = 1, kDemoStartTimer = 2, kDemoTimer = 3;
constexpr int kModeId = 100, kPlugId = 101, kGateId = 200;  // gate ids: 200 + page * 20 + i

using qtwin::kDemoRoute;
using qtwin::kDragMs;
using qtwin::kGateMs;
using qtwin::kH8Gates;
using qtwin::kSeqDemoRoute;
using qtwin::kSeqGates;
using qtwin::PadMetrics;

// A row of equal buttons across width, gap apart.
void PlaceRow(const std::vector<HWND>& buttons, int left, int top, int width, int gap, int height) {
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        // Both edges come from the running total, so rounding is spread and the last button ends
        // exactly at left + width. Width 100, gap 4 and three buttons give 0 to 30, 34 to 65 and
        // 69 to 100.
        const int x0 = left + i * (width + gap) / n;
        const int x1 = left + (i + 1) * (width + gap) / n - gap;
        MoveWindow(buttons[i], x0, top, x1 - x0, height, FALSE);
    }
}

}  // namespace

SIZE LeverPad::SizeFor(double scale) {
    const PadMetrics m(scale);
    return {m.width, m.height};
}

// From pad units (0 to 255, origin at the top left) to the lever's axes, which are swapped and
// reversed: the top right corner (255, 0) is lever (255, 0), the top left (0, 0) is (255, 255).
// Points outside are clamped, so a drag beyond the square holds the lever at its edge. PaintArea
// applies the inverse.
sim::LeverPoint LeverPad::ToLever(double padX, double padY) {
    const double px = std::clamp(padX, 0.0, 255.0);
    const double py = std::clamp(padY, 0.0, 255.0);
    return {255.0 - py, 255.0 - px};
}

// The shifter is looked up with m_path, since path has been moved from by then; m_path therefore
// has to be declared before m_shifter. A scale of zero or less counts as 1.
LeverPad::LeverPad(HWND parent, int left, sim::SimulatedHidHost& host, std::string path, HFONT font,
                   double scale)
    : m_host(host),
      m_path(std::move(path)),
      m_shifter(host.Shifter(m_path)),
      m_scale(scale > 0 ? scale : 1.0),
      m_font(font) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &LeverPad::Procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    cls.lpszClassName = kClassName;
    // For a second pad the class already exists; this call then fails and the window below uses
    // the registered class.
    RegisterClassExW(&cls);
    // WS_EX_CONTROLPARENT lets Tab reach the buttons inside the pad. The last argument, this, is
    // what Procedure picks up in WM_NCCREATE.
    m_hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                             0, parent, nullptr, instance, this);
    const auto button = [&](const std::wstring& text, int id, DWORD style) {
        return CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | style, 0, 0, 0, 0, m_hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               nullptr);
    };
    // The buttons of both modes are made now and stay hidden until UpdateModeButtons shows one
    // page.
    for (int page = 0; page < 2; ++page) {
        const auto names =
            page == 0 ? std::vector<const char*>(std::begin(kH8Gates), std::end(kH8Gates))
                      : std::vector<const char*>(std::begin(kSeqGates), std::end(kSeqGates));
        for (std::size_t i = 0; i < names.size(); ++i) {
            m_gateButtons[page][i] = button(
                WideFromUtf8(names[i]), kGateId + page * 20 + static_cast<int>(i), BS_PUSHBUTTON);
        }
    }
    m_mode = button(L"", kModeId, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE);
    m_plug = button(L"", kPlugId, BS_PUSHBUTTON | WS_VISIBLE);
    LayOut(left, font, m_scale);
    // BM_SETCHECK sends no BN_CLICKED, so this does not come back as a mode change.
    SendMessageW(m_mode, BM_SETCHECK, m_shifter->SequentialMode() ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateModeButtons();
}

void LeverPad::LayOut(int left, HFONT font, double scale) {
    m_scale = scale > 0 ? scale : 1.0;
    m_font = font;
    const PadMetrics m(m_scale);
    MoveWindow(m_hwnd, left, 0, m.width, m.height, FALSE);
    const int gatesTop = m.margin + m.area + m.gap;
    for (auto& page : m_gateButtons) {
        std::vector<HWND> row;
        for (HWND b : page) {
            // Empty slots are left out, so the row is divided among the real buttons alone.
            if (!b) continue;
            SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
            row.push_back(b);
        }
        // Both pages get the same strip, which works because one of them is hidden at a time.
        PlaceRow(row, m.margin, gatesTop, m.area, m.gap, m.buttonHeight);
    }
    for (HWND b : {m_mode, m_plug}) {
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    }
    PlaceRow({m_mode, m_plug}, m.margin, gatesTop + m.buttonHeight + m.gap, m.area, m.gap,
             m.buttonHeight);
    // The windows above were moved without repainting; this redraws the pad once, background
    // included.
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

LeverPad::~LeverPad() {
    if (m_hwnd) {
        // DestroyWindow sends messages while it runs. With the pointer cleared, Procedure hands
        // them to the default handling instead of an object being destroyed.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

// The lever square in client pixels, shared by mouse input, refresh and painting so that they
// agree.
RECT LeverPad::AreaRect() const {
    const PadMetrics m(m_scale);
    return RECT{m.margin, m.margin, m.margin + m.area, m.margin + m.area};
}

// The first move comes after about 2500 ms: 1800 for the start timer, then 700 for the first demo
// tick. Calling it again begins the route anew.
void LeverPad::StartDemo() {
    m_demoStep = 0;
    SetTimer(m_hwnd, kDemoStartTimer, 1800, nullptr);
}

void LeverPad::MoveToGate(const std::string& gate) {
    m_shifter->MoveLeverToGate(gate, kGateMs);
    Follow();
}

// Setting a running timer again would restart its interval, and a stream of mouse moves could then
// hold off the next tick; m_following prevents that.
void LeverPad::Follow() {
    // The pad is looked at only while the lever moves: every move starts
    // here, so a still lever costs nothing.
    if (!m_following)
        SetTimer(m_hwnd, kRefreshTimer, static_cast<UINT>(qtwin::kRefreshMs), nullptr);
    m_following = true;
}

// The mode button names the present mode, the plug button what a click will do. Call this after
// either changes.
void LeverPad::UpdateModeButtons() {
    const bool sequential = m_shifter->SequentialMode();
    SetWindowTextW(
        m_mode,
        WideFromUtf8(i18n::Tr(sequential ? N_("Mode: sequential") : N_("Mode: H8"))).c_str());
    SetWindowTextW(
        m_plug,
        WideFromUtf8(i18n::Tr(m_host.Attached(m_path) ? N_("Unplug") : N_("Plug in"))).c_str());
    for (int page = 0; page < 2; ++page) {
        for (HWND b : m_gateButtons[page]) {
            // Page 1 shows in sequential mode and page 0 in H8 mode, without taking the focus.
            if (b) ShowWindow(b, (page == 1) == sequential ? SW_SHOWNA : SW_HIDE);
        }
    }
}

LRESULT CALLBACK LeverPad::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // CreateWindowExW has not returned yet, so m_hwnd is set here for the messages Handle gets
    // during creation. Messages that arrive without a stored pointer take the default path.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<LeverPad*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<LeverPad*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT LeverPad::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                const sim::LeverPoint lever = m_shifter->LeverPosition();
                // Compared with what PaintArea last drew, not with the previous tick, so the timer
                // cannot stop before the final position is on screen.
                if (lever.x == m_painted.x && lever.y == m_painted.y &&
                    m_shifter->SequentialMode() == m_paintedSequential) {
                    KillTimer(m_hwnd, kRefreshTimer);
                    m_following = false;
                } else {
                    const RECT area = AreaRect();
                    // No erase is needed, as painting covers the whole square.
                    InvalidateRect(m_hwnd, &area, FALSE);
                }
            } else if (wParam == kDemoStartTimer) {
                // A Windows timer repeats until killed; this one is meant to fire once.
                KillTimer(m_hwnd, kDemoStartTimer);
                SetTimer(m_hwnd, kDemoTimer, 700, nullptr);
            } else if (wParam == kDemoTimer) {
                const std::size_t step = m_demoStep++;
                // The mode is read at each step, so a switch during the demo carries on in the
                // other route. The remainder makes either route start over at its end.
                MoveToGate(m_shifter->SequentialMode()
                               ? kSeqDemoRoute[step % std::size(kSeqDemoRoute)]
                               : kDemoRoute[step % std::size(kDemoRoute)]);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE: {
            if (message == WM_MOUSEMOVE && !(wParam & MK_LBUTTON)) break;
            const RECT area = AreaRect();
            // Coordinates are signed: with the mouse captured, 10 pixels left of the pad arrives
            // as 65526 and must be read as -10. Dividing by the scale gives pad units, so 100
            // pixels into the square at scale 2 is 50.
            const double x = (static_cast<short>(LOWORD(lParam)) - area.left) / m_scale;
            const double y = (static_cast<short>(HIWORD(lParam)) - area.top) / m_scale;
            // Capture keeps the moves coming when the pointer leaves the pad during a drag.
            if (message == WM_LBUTTONDOWN) SetCapture(m_hwnd);
            m_shifter->MoveLeverTo(ToLever(x, y), kDragMs);
            Follow();
            return 0;
        }
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        case WM_COMMAND: {
            if (HIWORD(wParam) != BN_CLICKED) break;
            const int id = LOWORD(wParam);
            if (id == kModeId) {
                // The button is an automatic check box and has already toggled itself, so its
                // check state is the new mode.
                m_shifter->SetSequentialMode(SendMessageW(m_mode, BM_GETCHECK, 0, 0) ==
                                             BST_CHECKED);
                // The lever may stay still here, but the painted mode no longer matches, so the
                // next tick repaints the gates.
                Follow();
                UpdateModeButtons();
            } else if (id == kPlugId) {
                if (m_host.Attached(m_path)) {
                    m_host.Unplug(m_path);
                } else {
                    m_host.Plug(m_path);
                }
                UpdateModeButtons();
            } else if (id >= kGateId) {
                // Undoes the numbering of the constructor: id 223 is page 1, gate 3. The step of
                // 20 limits a page to 20 gates.
                const int page = (id - kGateId) / 20, i = (id - kGateId) % 20;
                MoveToGate(page == 0 ? kH8Gates[i] : kSeqGates[i]);
            }
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void LeverPad::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    PaintArea(dc);
    EndPaint(m_hwnd, &ps);
}

void LeverPad::PaintArea(HDC target) {
    const RECT area = AreaRect();
    const int side = area.right - area.left;
    // Drawn off screen and copied at once: no flicker while the knob moves.
    HDC dc = CreateCompatibleDC(target);
    // Made from target, since a new memory DC holds a monochrome bitmap and would yield another
    // one.
    HBITMAP bitmap = CreateCompatibleBitmap(target, side, side);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HBRUSH ground = CreateSolidBrush(RGB(32, 32, 32));
    const RECT all{0, 0, side, side};
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    const auto at = [this](double v) { return static_cast<int>(std::lround(v * m_scale)); };
    const bool sequential = m_shifter->SequentialMode();
    std::vector<std::string> names;
    if (sequential) {
        names.assign(std::begin(kSeqGates), std::end(kSeqGates));
    } else {
        names.assign(std::begin(kH8Gates), std::end(kH8Gates));
    }
    HPEN gatePen = CreatePen(PS_SOLID, 1, RGB(90, 90, 90));
    HGDIOBJ oldPen = SelectObject(dc, gatePen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(90, 90, 90));
    for (const std::string& name : names) {
        const auto gate = m_shifter->GatePosition(name);
        // A gate for which the shifter gives no position is not drawn.
        if (!gate) continue;
        // The inverse of ToLever: lever (255, 0) lands at the top right of the square.
        const double cx = 255.0 - gate->y, cy = 255.0 - gate->x;
        Ellipse(dc, at(cx - 12), at(cy - 12), at(cx + 12), at(cy + 12));
        RECT r{at(cx - 12), at(cy - 12), at(cx + 12), at(cy + 12)};
        const std::wstring text = WideFromUtf8(name);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Recorded for the refresh timer's comparison; the knob is drawn from this same reading, so
    // the two cannot differ.
    m_painted = m_shifter->LeverPosition();
    m_paintedSequential = sequential;
    const double kx = 255.0 - m_painted.y, ky = 255.0 - m_painted.x;
    HPEN knobPen = CreatePen(PS_SOLID, std::max(1, at(2)), RGB(255, 255, 255));
    HBRUSH knob = CreateSolidBrush(RGB(0xef, 0xde, 0x23));
    SelectObject(dc, knobPen);
    SelectObject(dc, knob);
    Ellipse(dc, at(kx - 7), at(ky - 7), at(kx + 7), at(ky + 7));
    // The DC's original objects go back before the deletes, since GDI objects must not be deleted
    // while selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(knob);
    DeleteObject(knobPen);
    DeleteObject(gatePen);
    BitBlt(target, area.left, area.top, side, side, dc, 0, 0, SRCCOPY);
    // The bitmap stays selected until it has been copied to the window, and is released before it
    // is deleted.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace korvex::win32
