// The Win32 window with the simulated shifter under wine on a virtual X
// display (under-xvfb.sh): the template's controls as child windows, the
// panels drawn (the screen, as import saw it, holds what the dialog drew),
// posted mouse and keyboard input driving the steps to the fine-tune lines
// and an Apply, the unapplied-lines question, and a clean close that gives
// the shifter its close sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli_main.h"
#include "app/kept_diagnostics.h"
#include "app/link_recording.h"
#include "app/run_window_win32.h"
#include "app/window_report_writer.h"
#include "cli/command_line.h"
#include "desktop/lever_pad_layout.h"
#include "display/panel_places.h"
#include "link/calibration_backups.h"
#include "link/shifter_contract.h"
#include "manual_ports/recording_diagnostics.h"
#include "platform/steady_clock.h"
#include "platform/utf8_path.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_game_view.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"
#include "win32/window/lever_pad.h"
#include "win32/window/session.h"
#include "win32/window/window_game_views.h"

namespace korvex::win32 {
namespace {

namespace id = res::id;

// Runs the thread's messages as the program's loop does, until done or ms
// passed.
template <class Done>
bool PumpUntil(ShifterWindow* w, Done done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (w && w->PreTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
void PumpFor(ShifterWindow* w, int ms) {
    PumpUntil(
        w, [] { return false; }, ms);
}

class Win32Window : public ::testing::Test {
protected:
    Win32Window() : Win32Window(sim::ShifterConfig{}) {}
    explicit Win32Window(const sim::ShifterConfig& config) : host(clock) {
        shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        host.Add(shifter);
    }
    void Start() {
        // Every window of an earlier test has gone with its session.
        EXPECT_EQ(FindWindowW(L"korvex-tool dialog", nullptr), nullptr);
        session = std::make_unique<Session>(&host, diag, SessionOptions{}, &clock);
        W().SetOnDestroyed([this] { ++destroyed; });
        W().ShowWindow();
    }
    ShifterWindow& W() { return session->Window(); }
    CZentraGearShiftDlg& D() { return session->Dialog(); }

    // A click as the mouse gives it: button down and up on the control.
    void Click(int control) {
        HWND b = W().Control(control);
        PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        PumpFor(&W(), 50);
    }
    // A key as the keyboard gives it to the focused window, with Shift (and
    // Ctrl) held or not (the thread's key state, which GetKeyState reads).
    void Key(UINT key, bool shift = false, bool ctrl = false) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        HWND to = GetFocus() ? GetFocus() : W().Handle();
        PostMessageW(to, WM_KEYDOWN, key, 1);
        PostMessageW(to, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        PumpFor(&W(), 30);
        state[VK_SHIFT] = state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }
    bool Wait(const std::function<bool()>& done, int ms = 5000) {
        return PumpUntil(&W(), done, ms);
    }

    // Skips calibration and test into the fine-tune step (the shifter's
    // stored values are read), then raises boundary 1-3 by ten from the
    // keyboard: Apply is then enabled.
    void WalkToMovedLines() {
        const int stored13 = shifter->Stored().h8[2];
        ASSERT_TRUE(Wait([&] { return D().LinkOpen(); }));
        ASSERT_TRUE(Wait([&] { return !W().GetText(id::kSerialEdit).empty(); }));
        // The link start's intensity change restarts the capture 300 ms
        // later, which would undo a Skip made before it.
        PumpFor(&W(), 400);
        ASSERT_TRUE(Wait([&] { return W().GetText(id::kAdjust) == "Skip"; }));
        Click(id::kAdjust);
        ASSERT_TRUE(Wait([&] { return D().Values().Tune()[7] == stored13; }));
        ASSERT_TRUE(Wait([&] { return W().GetText(id::kReTest) == "Skip"; }));
        Click(id::kReTest);
        ASSERT_TRUE(Wait([&] { return D().H8Step() == STEP_H8_FINE_TUNE; }));
        // A click leaves the focus on its button; the lines take the keys
        // with the focus on the dialog.
        SetFocus(W().Handle());
        for (int i = 0; i < 3; ++i) Key(VK_TAB, true);
        ASSERT_EQ(D().TuneEditor().SelectedLine(), 5);
        Key(VK_LEFT, true);
        ASSERT_EQ(D().Values().Tune()[7], stored13 + 10);
        ASSERT_TRUE(Wait([&] { return W().IsEnabled(id::kApply); }));
    }

    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    RecordingDiagnostics diag;
    std::unique_ptr<Session> session;
    int destroyed = 0;
};

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

TEST_F(Win32Window, TemplateControlsAreChildWindowsWithTheirIdsTextsFontAndTabStops) {
    Start();
    for (const res::ControlTemplate& c : res::kControls) {
        if (c.id < 0) continue;
        SCOPED_TRACE(c.id);
        HWND w = W().Control(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetParent(w), W().Handle());
        EXPECT_EQ(GetDlgCtrlID(w), c.id);
        const bool isStatic = c.kind == res::ControlKind::StaticText ||
                              c.kind == res::ControlKind::StaticTextTwoLines;
        const std::wstring expected = c.kind == res::ControlKind::EditBox ? L"Edit"
                                      : isStatic                          ? L"Static"
                                                                          : L"Button";
        EXPECT_EQ(_wcsicmp(ClassOf(w).c_str(), expected.c_str()), 0);
        // What the dialog set (the template's caption until it sets another).
        wchar_t text[128] = {};
        GetWindowTextW(w, text, 128);
        const std::string set = W().GetText(c.id);
        EXPECT_EQ(std::wstring(text), std::wstring(set.begin(), set.end()));
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), W().Font());
        EXPECT_EQ((GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) != 0, c.tabStop);
    }
}

TEST_F(Win32Window, TabGoesThroughTheControlsInTemplateOrder) {
    Start();
    ASSERT_TRUE(Wait([&] { return D().LinkOpen(); }));
    std::vector<HWND> stops;
    for (const res::ControlTemplate& c : res::kControls) {
        HWND w = c.id >= 0 ? W().Control(c.id) : nullptr;
        if (c.tabStop && w && IsWindowVisible(w) && IsWindowEnabled(w)) stops.push_back(w);
    }
    ASSERT_GE(stops.size(), 2u);
    SetFocus(stops[0]);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        Key(VK_TAB);
        if (D().TuneEditor().SelectedLine() >= 0) break;  // the lines took Tab at the end
        EXPECT_EQ(GetFocus(), stops[i]) << i;
    }
}

TEST_F(Win32Window, SerialBoxIsReadOnlyEnterLeavesItAndEscapeClosesNothing) {
    Start();
    ASSERT_TRUE(Wait([&] { return !W().GetText(id::kSerialEdit).empty(); }));
    const std::string serial = W().GetText(id::kSerialEdit);
    HWND edit = W().Control(id::kSerialEdit);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    PostMessageW(edit, WM_CHAR, L'7', 1);
    PumpFor(&W(), 30);
    EXPECT_EQ(W().GetText(id::kSerialEdit), serial);
    Key(VK_RETURN);
    EXPECT_EQ(GetFocus(), W().Handle());
    Key(VK_ESCAPE);
    EXPECT_FALSE(W().Closed());
    EXPECT_TRUE(IsWindow(W().Handle()));
}

TEST_F(Win32Window, KeyboardAndMouseMoveALineAndApplyStoresIt) {
    Start();
    const int before = shifter->Stored().h8[2];
    ASSERT_NO_FATAL_FAILURE(WalkToMovedLines());
    Click(id::kApply);
    EXPECT_TRUE(Wait([&] { return shifter->Stored().h8[2] == before + 10; }));
}

TEST_F(Win32Window, ALeverWalkedThroughTheGatesCalibratesAndTheTestStepFollows) {
    Start();
    ASSERT_TRUE(Wait([&] { return D().LinkOpen() && D().H8Step() == STEP_H8_CALIBRATION; }));
    // Every gear through neutral, as the calibration asks, until it is done.
    const auto& route = qtwin::kDemoRoute;
    std::size_t step = 0;
    shifter->MoveLeverToGate(route[0], 150);
    const bool done = Wait(
        [&] {
            if (D().H8Step() != STEP_H8_CALIBRATION) return true;
            if (shifter->LeverPosition().x == shifter->GatePosition(route[step % 16])->x &&
                shifter->LeverPosition().y == shifter->GatePosition(route[step % 16])->y) {
                PumpFor(&W(), 60);  // a moment in the gate
                shifter->MoveLeverToGate(route[++step % 16], 100);
            }
            return false;
        },
        60000);
    ASSERT_TRUE(done) << "still calibrating after " << step << " gates";
    EXPECT_EQ(D().H8Step(), STEP_H8_TEST);
    EXPECT_EQ(W().GetText(id::kAdjust), "Adjust");
}

struct CloseCase {
    const char* name;
    UnappliedLines answer;
    bool closes;
    bool stored;
};
class UnappliedOnClose : public Win32Window, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(UnappliedOnClose, AsksAndDoesWhatTheUserChose) {
    const CloseCase& c = GetParam();
    Start();
    const int before = shifter->Stored().h8[2];
    ASSERT_NO_FATAL_FAILURE(WalkToMovedLines());
    int asked = 0;
    W().SetUnappliedQuestion([&] {
        ++asked;
        return c.answer;
    });
    PostMessageW(W().Handle(), WM_CLOSE, 0, 0);
    PumpFor(&W(), 300);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(W().Closed(), c.closes);
    if (c.closes) {
        EXPECT_FALSE(shifter->ModeSwitchOn());  // the link closed properly
    } else {
        EXPECT_TRUE(D().LinkOpen());
    }
    EXPECT_TRUE(Wait([&] { return (shifter->Stored().h8[2] == before + 10) == c.stored; }));
}
INSTANTIATE_TEST_SUITE_P(Choices, UnappliedOnClose,
                         ::testing::Values(CloseCase{"Apply", UnappliedLines::Apply, true, true},
                                           CloseCase{"Discard", UnappliedLines::Discard, true,
                                                     false},
                                           CloseCase{"Stay", UnappliedLines::Stay, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Win32Window, CloseButtonClosesOnceAndTheShifterGetsItsCloseSequence) {
    Start();
    ASSERT_TRUE(Wait([&] { return D().LinkOpen() && shifter->ModeSwitchOn(); }));
    Click(id::kClose);
    EXPECT_TRUE(Wait([&] { return destroyed == 1; }));
    EXPECT_TRUE(D().Closed());
    EXPECT_EQ(W().CloseHandlerRuns(), 1);
    // The stored gain back as the live gain, then the mode switched off.
    EXPECT_FALSE(shifter->ModeSwitchOn());
    const auto received = shifter->Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().bytes[1], contract::cls::kModeSwitch);
    EXPECT_EQ(shifter->CurrentGain(), shifter->Stored().h8Gain);
}

TEST_F(Win32Window, TheStatusLineSaysTheStepAndFitsItsBox) {
    Start();
    ASSERT_TRUE(Wait([&] { return W().StatusText().rfind("Step 1 of 3", 0) == 0; }))
        << W().StatusText();
    HWND line = W().StatusLine();
    wchar_t text[1024] = {};
    GetWindowTextW(line, text, 1024);
    const std::string said = W().StatusText();
    EXPECT_EQ(std::wstring(text), std::wstring(said.begin(), said.end()));
    RECT box{};
    GetClientRect(line, &box);
    HDC dc = GetDC(line);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, box.right, 0};
    DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    EXPECT_LE(needed.bottom, box.bottom);
}

TEST_F(Win32Window, LeverPadBesideTheDialogMovesTheLeverAndPullsThePlug) {
    const double scale = 1.0;
    SessionOptions options;
    options.extraWidth = LeverPad::SizeFor(scale).cx;
    session = std::make_unique<Session>(&host, diag, options, &clock);
    const std::string path = host.Enumerate(contract::kVendorId, contract::kProductId).at(0).path;
    LeverPad pad(W().Handle(), W().DialogWidth(), host, path, W().Font(), scale);
    W().ShowWindow();
    RECT client{}, at{};
    GetClientRect(W().Handle(), &client);
    GetWindowRect(pad.Handle(), &at);
    MapWindowPoints(HWND_DESKTOP, W().Handle(), reinterpret_cast<POINT*>(&at), 2);
    EXPECT_EQ(at.left, W().DialogWidth());  // beside the dialog, inside its window
    EXPECT_LE(at.right, client.right);
    ASSERT_TRUE(Wait([&] { return D().LinkOpen(); }));

    // The H8 gate buttons are 200 + their place in "1234567RN".
    const struct {
        int button;
        const char* gate;
    } gates[] = {{200, "1"}, {207, "R"}, {208, "N"}};
    for (const auto& g : gates) {
        SCOPED_TRACE(g.gate);
        HWND b = GetDlgItem(pad.Handle(), g.button);
        ASSERT_NE(b, nullptr);
        PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        const sim::LeverPoint target = *shifter->GatePosition(g.gate);
        EXPECT_TRUE(Wait([&] {
            const sim::LeverPoint now = shifter->LeverPosition();
            return now.x == target.x && now.y == target.y;
        }));
    }
    // Unplug: the link closes; Plug in: it opens again.
    HWND plug = GetDlgItem(pad.Handle(), 101);
    PostMessageW(plug, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(plug, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(Wait([&] { return !D().LinkOpen(); }));
    PostMessageW(plug, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(plug, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(Wait([&] { return D().LinkOpen(); }));
}

// ---- the way back to the previous calibration ----------------------------------

class OneBackup final : public CalibrationBackups {
public:
    BackupKept Keep(const ShifterRecord&) override { return {true, false, "kept", "kept", ""}; }
    std::optional<BackupFound> Previous(const ShifterRecord& held) override {
        if (!previous) return std::nullopt;
        BackupFound found = *previous;
        // The same shifter, other values.
        found.values.path = held.path;
        found.values.productId = held.productId;
        found.values.serial = held.serial;
        found.values.firmware = held.firmware;
        return found;
    }
    std::optional<BackupFound> previous;
};

struct RestoreCase {
    const char* name;
    bool answer;
};
class RestorePrevious : public Win32Window, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestorePrevious, AsksWithTheBackupsTimeAndWritesOnlyWhenTold) {
    OneBackup backups;
    BackupFound found;
    found.savedAt = "2026-12-15T11:50:00Z";
    const sim::StoredValues stored = shifter->Stored();
    std::copy(stored.h8.begin(), stored.h8.end(), found.values.h8.begin());
    std::copy(stored.sequential.begin(), stored.sequential.end(), found.values.sequential.begin());
    found.values.h8[2] += 7;  // boundary 1-3
    found.values.h8Gain = stored.h8Gain;
    found.values.sequentialGain = stored.sequentialGain;
    backups.previous = found;
    SessionOptions options;
    options.backups = &backups;
    session = std::make_unique<Session>(&host, diag, options, &clock);
    W().ShowWindow();
    const int before = shifter->Stored().h8[2];
    std::vector<std::string> asked;
    W().SetRestoreQuestion([&](const std::string& when) {
        asked.push_back(when);
        return GetParam().answer;
    });
    ASSERT_TRUE(Wait([&] { return D().LinkOpen() && IsWindowEnabled(W().RestoreButton()); }));
    EXPECT_TRUE(IsWindowVisible(W().RestoreButton()));
    PostMessageW(W().RestoreButton(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(W().RestoreButton(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PumpFor(&W(), 100);
    ASSERT_EQ(asked, std::vector<std::string>{"2026-12-15 11:50:00 UTC"});
    const int expected = GetParam().answer ? before + 7 : before;
    PumpFor(&W(), 1500);
    EXPECT_EQ(shifter->Stored().h8[2], expected);
}
INSTANTIATE_TEST_SUITE_P(Answers, RestorePrevious,
                         ::testing::Values(RestoreCase{"Restore", true},
                                           RestoreCase{"Cancel", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- moved to a monitor of another DPI -------------------------------------------

// A child's rectangle in its parent's client coordinates.
RECT ChildRectOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int FontHeight(HFONT font) {
    LOGFONTW f{};
    GetObjectW(font, sizeof f, &f);
    return f.lfHeight;
}

struct DpiCase {
    const char* name;
    std::vector<unsigned> monitorDpis;  // WM_DPICHANGED one after the other
    std::optional<unsigned> layoutDpi;  // what the program's rule gives (--scale 1: 96)
    double factor;                      // the last layout against the one at 96
};

class DpiChange : public Win32Window, public ::testing::WithParamInterface<DpiCase> {
protected:
    // The session's window at a layout's DPI, with the lever pad beside the
    // dialog laid out again as the program does.
    void Open(unsigned dpi) {
        const double scale = dpi / 96.0;
        SessionOptions options;
        options.dpiX = options.dpiY = dpi;
        options.extraWidth = LeverPad::SizeFor(scale).cx;
        session = std::make_unique<Session>(&host, diag, options, &clock);
        const std::string path =
            host.Enumerate(contract::kVendorId, contract::kProductId).at(0).path;
        pad = std::make_unique<LeverPad>(W().Handle(), W().DialogWidth(), host, path, W().Font(),
                                         scale);
        W().SetOnLaidOutBeside([this](double factor) {
            pad->LayOut(W().DialogWidth(), W().Font(), factor);
            return static_cast<int>(LeverPad::SizeFor(factor).cx);
        });
        W().ShowWindow();
    }
    void Close() {
        pad.reset();
        session.reset();
    }
    // Every child laid out by the window.
    std::vector<RECT> Layout() {
        std::vector<HWND> children{W().StatusLine(), W().RestoreButton(), pad->Handle(),
                                   GetDlgItem(pad->Handle(), 200), GetDlgItem(pad->Handle(), 208)};
        for (const res::ControlTemplate& t : res::kControls) {
            if (t.id >= 0) children.push_back(W().Control(t.id));
        }
        std::vector<RECT> rects;
        for (HWND w : children) rects.push_back(ChildRectOf(w));
        return rects;
    }
    std::unique_ptr<LeverPad> pad;
};

// Every control, the status line, the restore control, the fonts, the
// panels and the lever pad beside them are laid out as at the start for
// the layout's DPI; the window goes where Windows suggests.
TEST_P(DpiChange, LaysTheWindowOutAgainAsAtTheStart) {
    const DpiCase& c = GetParam();
    const unsigned dpi = c.layoutDpi ? *c.layoutDpi : c.monitorDpis.back();
    // As a window opened at that DPI is laid out (before any link: the
    // layout is the start's).
    Open(dpi);
    const std::vector<RECT> opened = Layout();
    RECT openedClient{};
    GetClientRect(W().Handle(), &openedClient);
    Close();

    Open(96);
    if (c.layoutDpi) {
        W().SetDpiRule([&](unsigned, const RECT&) {
            return DialogDpi{*c.layoutDpi, *c.layoutDpi};
        });
    }
    ASSERT_TRUE(Wait([&] { return D().LinkOpen(); }));
    PumpFor(&W(), 200);
    const std::vector<RECT> at96 = Layout();
    RECT suggested{};
    for (const unsigned monitorDpi : c.monitorDpis) {
        GetWindowRect(W().Handle(), &suggested);
        OffsetRect(&suggested, 10, 20);
        SendMessageW(W().Handle(), WM_DPICHANGED, MAKEWPARAM(monitorDpi, monitorDpi),
                     reinterpret_cast<LPARAM>(&suggested));
        PumpFor(&W(), 100);
    }
    EXPECT_EQ(W().DpiX(), dpi);
    EXPECT_DOUBLE_EQ(D().ScaleX(), c.factor);
    const std::vector<RECT> moved = Layout();
    ASSERT_EQ(moved.size(), opened.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(EqualRect(&moved[i], &opened[i]))
            << moved[i].left << "," << moved[i].top << " " << moved[i].right << ","
            << moved[i].bottom << " opened at " << opened[i].left << "," << opened[i].top << " "
            << opened[i].right << "," << opened[i].bottom;
        // factor x the 96 DPI layout: its position and size are rounded
        // apart at each DPI, so a corner may be two pixels off.
        const auto within = [&](LONG was, LONG now) {
            return std::abs(was * c.factor - now) <= 2.0;
        };
        EXPECT_TRUE(within(at96[i].left, moved[i].left) && within(at96[i].top, moved[i].top) &&
                    within(at96[i].right, moved[i].right) &&
                    within(at96[i].bottom, moved[i].bottom));
    }
    EXPECT_EQ(FontHeight(W().Font()), -MulDiv(8, static_cast<int>(dpi), 72));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(W().Control(id::kClose), WM_GETFONT, 0, 0)),
              W().Font());
    EXPECT_EQ(
        reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(pad->Handle(), 200), WM_GETFONT, 0, 0)),
        W().Font());
    // The window holds the dialog and the pad as one opened there, where
    // Windows suggested. (Its height is not compared: wine draws the frame
    // at 96 DPI whatever the monitor's; and it keeps a window within the
    // virtual screen, 1280 x 720.)
    RECT window{}, client{};
    GetWindowRect(W().Handle(), &window);
    GetClientRect(W().Handle(), &client);
    EXPECT_EQ(window.left, suggested.left);
    EXPECT_EQ(window.top, suggested.top);
    EXPECT_EQ(client.right, openedClient.right);
    // The panels drawn afresh at the new scale: the map's far corner, on a
    // surface made anew, is drawn.
    EXPECT_EQ(W().DialogWidth(), W().ClientSurface().Width());
    EXPECT_TRUE(Wait([&] {
        for (const panel::Place& p : panel::PanelPlaces(D().ScaleX(), D().ScaleY())) {
            if (p.kind == panel::PlaceKind::Map &&
                W().ClientSurface().Pixel(p.rect.right - 3, p.rect.bottom - 3) != 0xF0F0F0) {
                return true;
            }
        }
        return false;
    }));
    Close();
}
INSTANTIATE_TEST_SUITE_P(Monitors, DpiChange,
                         ::testing::Values(DpiCase{"To144", {144}, std::nullopt, 1.5},
                                           DpiCase{"To120", {120}, std::nullopt, 1.25},
                                           DpiCase{"To144AndBack", {144, 96}, std::nullopt, 1.0},
                                           DpiCase{"ScaleAskedFor", {144}, 96u, 1.0}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- what games see ---------------------------------------------------------------

// The simulated shifter as the command line sets it up with --game-fault, its
// joystick found through the program's own choice of game view.
struct GamesCase {
    const char* name;
    const char* fault;               // the --game-fault word
    bool walk;                       // the Test step is walked before the box is opened
    std::vector<std::string> shown;  // lines the box holds
};
sim::ShifterConfig GamesConfig(const char* fault) {
    const cli::CommandLine cl =
        cli::ParseCommandLine({"korvex-tool", "--simulate", "--game-fault", fault});
    sim::ShifterConfig config;
    config.noise = 0;
    EXPECT_TRUE(sim::ParseGameFault(cl.request.gameFault, config.gameFault)) << fault;
    return config;
}
class WhatGamesSee : public Win32Window, public ::testing::WithParamInterface<GamesCase> {
protected:
    WhatGamesSee() : Win32Window(GamesConfig(GetParam().fault)) {}
    WindowGameViews games{&host};
};

TEST_P(WhatGamesSee, TheBoxShowsTheTableAndItsWarningsOrTheNoticeOnce) {
    SessionOptions options;
    options.games = &games;
    session = std::make_unique<Session>(&host, diag, options, &clock);
    W().ShowWindow();
    std::vector<std::string> shown;
    W().Games().SetShow([&](const std::string& text) { shown.push_back(text); });
    HWND button = W().Games().Handle();
    ASSERT_TRUE(Wait([&] { return D().LinkOpen(); }));
    if (GetParam().walk) {
        const int stored13 = shifter->Stored().h8[2];
        ASSERT_TRUE(Wait([&] { return !W().GetText(id::kSerialEdit).empty(); }));
        // The link start's intensity change restarts the capture 300 ms
        // later, which would undo a Skip made before it.
        PumpFor(&W(), 400);
        ASSERT_TRUE(Wait([&] { return W().GetText(id::kAdjust) == "Skip"; }));
        Click(id::kAdjust);
        ASSERT_TRUE(Wait([&] { return D().H8Step() == STEP_H8_TEST; }));
        // The stored values taken: a lever seen before them stops the test.
        ASSERT_TRUE(Wait([&] { return D().Values().Tune()[7] == stored13; }));
        EXPECT_FALSE(IsWindowVisible(button));
        // Each H8 gate entered twice, as the test asks.
        for (const char* gate : {"1", "2", "3", "4", "5", "6", "7", "R"}) {
            for (int pass = 0; pass < 2; ++pass) {
                for (const char* to : {gate, "N"}) {
                    shifter->MoveLeverToGate(to, 60);
                    ASSERT_TRUE(Wait([&] {
                        return shifter->LeverPosition().x == shifter->GatePosition(to)->x &&
                               shifter->LeverPosition().y == shifter->GatePosition(to)->y;
                    }));
                    PumpFor(&W(), 200);  // a moment in the gate
                }
            }
        }
        ASSERT_TRUE(Wait([&] { return D().H8Step() == STEP_H8_FINE_TUNE; }))
            << "the test at gate " << D().Steps().TestProgress();
    }
    ASSERT_TRUE(Wait([&] { return IsWindowVisible(button) != FALSE; }));
    // Inside the dialog, over none of its visible controls.
    const RECT b = ChildRectOf(button);
    EXPECT_GT(b.right - b.left, 0);
    EXPECT_LE(b.right, W().DialogWidth());
    EXPECT_LE(b.bottom, W().DialogHeight());
    for (int control : W().Ids()) {
        HWND c = W().Control(control);
        const RECT r = ChildRectOf(c);
        const bool meets =
            r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom;
        const bool group =
            (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && ClassOf(c) == L"Button";
        EXPECT_FALSE(meets && IsWindowVisible(c) && !group) << "control " << control;
    }
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PumpFor(&W(), 100);
    ASSERT_EQ(shown.size(), 1u);
    for (const std::string& line : GetParam().shown) {
        EXPECT_NE(("\n" + shown[0] + "\n").find("\n" + line + "\n"), std::string::npos)
            << line << " not in:\n"
            << shown[0];
    }
    int notices = 0;
    for (const auto& l : diag.Lines()) notices += l.find("no game node") != std::string::npos;
    EXPECT_EQ(notices, GetParam().walk ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(
    Faults, WhatGamesSee,
    ::testing::Values(GamesCase{"WrongButton",
                                "wrong",
                                true,
                                {"Gear 1 → button 1 (BTN_TRIGGER_HAPPY1), sim-event0 and sim-js0",
                                 "Gear 4 → button 3 (BTN_TRIGGER_HAPPY3), sim-event0 and sim-js0",
                                 "Warning: Gear 3 and Gear 4 give games the same button 3 "
                                 "(BTN_TRIGGER_HAPPY3), sim-event0 and sim-js0"}},
                      GamesCase{
                          "NoGameNode",
                          "none",
                          false,
                          {"Games see no game node of this shifter: its gates reach no game"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Ctrl+Shift+B ---------------------------------------------------------------

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What --dump prints with these arguments before it (as the terminal's
// action runs, in this process).
std::string DumpWith(std::vector<std::string> args, int& status) {
    args.insert(args.begin(), "korvex-tool");
    args.push_back("--dump");
    const cli::CommandLine cl = cli::ParseCommandLine(args);
    app::LinkRecording recording;
    std::string error;
    if (!recording.SetUp(cl.record, cl.replay, error)) {
        status = -1;
        return error;
    }
    std::ostringstream out, err;
    RecordingDiagnostics quiet;
    status = app::RunCliActionOn(cl.request, "1", recording, out, err, quiet);
    return out.str() + err.str();
}

// The window as the program makes it: its link kept in memory, its
// diagnostic lines kept, the program's writer behind the key.
class ReportKey : public Win32Window {
protected:
    ReportKey() : kept(diag), writer(recording, "", "", kept, "9.8.7") {}
    ~ReportKey() override { session.reset(); }  // its link uses the recording's host
    void StartWithKey() {
        std::string error;
        ASSERT_TRUE(recording.SetUp("", "", error)) << error;
        recording.KeepLastMinute();
        SessionOptions options;
        options.writeBugReport = [this](const std::string& file, CZentraGearShiftDlg& dlg,
                                        Controls& controls) {
            return writer.Write(file, dlg, controls);
        };
        session = std::make_unique<Session>(recording.Wrap(&host), kept, options, &clock);
        W().ShowWindow();
        ASSERT_NE(session->BugReport(), nullptr);
        session->BugReport()->SetTell([this](const std::string& message, bool failed) {
            told.push_back({message, failed});
        });
        // Linked, with the serial number shown and some reports exchanged.
        ASSERT_TRUE(Wait([&] { return D().LinkOpen() && !W().GetText(id::kSerialEdit).empty(); }));
        PumpFor(&W(), 300);
    }
    void PressCtrlShiftB() {
        SetFocus(W().Control(id::kClose));
        Key('B', true, true);
    }

    testing::TempFolder folder;
    app::LinkRecording recording;
    app::KeptDiagnostics kept;
    app::WindowReportWriter writer;
    struct Told {
        std::string message;
        bool failed;
    };
    std::vector<Told> told;
};

struct ReportKeyCase {
    const char* name;
    const char* file;  // in the test's folder, UTF-8; empty: the user cancels
    bool folder;       // the name is taken by a folder
};

class BugReportKeyChoice : public ReportKey, public ::testing::WithParamInterface<ReportKeyCase> {};

// Written, the file holds the window's report, its name as the user gave it
// (the path from UTF-16 to UTF-8 and back to the file system), and replays
// to what the shifter holds; refused, the user is told why and nothing is
// left in the folder; cancelled, nothing happens.
TEST_P(BugReportKeyChoice, WritesTheReportThatReplaysOrTellsWhyNot) {
    const ReportKeyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    const std::filesystem::path target = folder.Path() / PathFromUtf8(c.file);
    if (c.folder) std::filesystem::create_directory(target);
    const std::string file = *c.file ? Utf8FromPath(target) : std::string();
    int asked = 0;
    session->BugReport()->SetAskFile([&] {
        ++asked;
        return file;
    });
    PressCtrlShiftB();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(W().Closed());
    if (file.empty()) {
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        return;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].message.find(file), std::string::npos) << told[0].message;
    if (c.folder) {
        EXPECT_TRUE(told[0].failed);
        EXPECT_EQ(told[0].message.rfind("Could not write the bug report ", 0), 0u)
            << told[0].message;
        EXPECT_TRUE(std::filesystem::is_directory(target));
        EXPECT_TRUE(std::filesystem::is_empty(target));
        // Nothing written beside it either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
        return;
    }
    EXPECT_FALSE(told[0].failed) << told[0].message;
    EXPECT_EQ(told[0].message.rfind("Wrote the bug report ", 0), 0u) << told[0].message;
    const std::string report = ReadFile(target);
    EXPECT_EQ(report.rfind("korvex-tool bug report, from the window\n", 0), 0u) << report;
    const std::string serial = W().GetText(id::kSerialEdit);
    const std::string path = D().Shifter().Path();
    for (const std::string& line :
         {std::string("korvex-tool 9.8.7\nWindows "), "\npath            " + path + "\n",
          std::string("\nlinked          yes\n"), "\nserial          " + serial + "\n",
          std::string("\n== HID class driver\n"), path + ": simulated, no device path\n",
          std::string("\n== Link recording kept in memory by the window, its last minute\n"),
          std::string("\n== Diagnostic lines, the last minute\n")}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    // The diagnostic lines the window's dialog wrote come last.
    ASSERT_FALSE(diag.Lines().empty());
    EXPECT_NE(report.find(diag.Lines().front(), report.find("\n== Diagnostic lines")),
              std::string::npos);
    // The kept minute replays to the values the shifter holds.
    int simulated = 0, replayed = 0;
    const std::string expected = DumpWith({"--simulate"}, simulated);
    const std::string dump = DumpWith({"--replay", file}, replayed);
    EXPECT_EQ(simulated, 0) << expected;
    EXPECT_EQ(replayed, 0) << dump;
    EXPECT_EQ(dump, expected);
}
INSTANTIATE_TEST_SUITE_P(
    Answers, BugReportKeyChoice,
    ::testing::Values(ReportKeyCase{"Written", "report.txt", false},
                      ReportKeyCase{"NonAsciiName", "J\xC3\xB6rg \xE2\x80\x93 report.txt", false},
                      ReportKeyCase{"AFolder", "reports", true},
                      ReportKeyCase{"Cancelled", "", false}),
    [](const auto& p) { return std::string(p.param.name); });

// The Save As dialog itself: it proposes the report's name in the user's
// home folder (USERPROFILE, here a folder with a name beyond ASCII) and the
// name it gives back reaches the file system as the user saw it.
TEST_F(ReportKey, TheSaveDialogProposesTheHomeFolderAndItsNameIsWritten) {
    const std::filesystem::path home = folder.Path() / PathFromUtf8("J\xC3\xB6rg");
    std::filesystem::create_directory(home);
    wchar_t before[32768] = {};
    const DWORD had = GetEnvironmentVariableW(L"USERPROFILE", before, 32768);
    SetEnvironmentVariableW(L"USERPROFILE", home.wstring().c_str());
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    // The dialog is modal: another thread answers it as the user would.
    std::wstring proposed;
    std::atomic<bool> answered{false};
    std::thread user([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            HWND dialog = FindWindowW(L"#32770", nullptr);
            if (dialog && GetWindow(dialog, GW_OWNER) == W().Handle()) {
                Sleep(300);  // filled in
                wchar_t name[1024] = {};
                // The file name box: cmb13 of <dlgs.h>, edt1 in older dialogs.
                GetDlgItemTextW(dialog, 0x47c, name, 1024);
                if (!*name) GetDlgItemTextW(dialog, 0x480, name, 1024);
                proposed = name;
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                answered = true;
                return;
            }
            Sleep(50);
        }
    });
    PressCtrlShiftB();
    user.join();
    if (had) {
        SetEnvironmentVariableW(L"USERPROFILE", before);
    } else {
        SetEnvironmentVariableW(L"USERPROFILE", nullptr);
    }
    ASSERT_TRUE(answered);
    EXPECT_NE(proposed.find(L"korvex-bug-report"), std::wstring::npos);
    const std::filesystem::path written = home / "korvex-bug-report.txt";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].failed) << told[0].message;
    EXPECT_NE(told[0].message.find(Utf8FromPath(written)), std::string::npos) << told[0].message;
    EXPECT_EQ(ReadFile(written).rfind("korvex-tool bug report, from the window\n", 0), 0u);
}

// The Qt window's filter text (translated once for both windows) as the
// Save As dialog's list.
TEST(SaveDialogFilter, TurnsEachNameAndItsPatternsIntoTheDialogsList) {
    using namespace std::string_literals;
    const struct {
        const char* qt;
        std::wstring dialog;
    } cases[] = {
        {"Text files (*.txt);;All files (*)", L"Text files (*.txt)\0*.txt\0All files (*)\0*\0\0"s},
        {"Textdateien (*.txt);;Alle Dateien (*)",
         L"Textdateien (*.txt)\0*.txt\0Alle Dateien (*)\0*\0\0"s},
        {"Text (*.txt *.log)", L"Text (*.txt *.log)\0*.txt;*.log\0\0"s},
        // A translation that lost its patterns: no entry, every file shown.
        {"Text files", L"\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qt);
        EXPECT_EQ(SaveDialogFilter(c.qt), c.dialog);
    }
}

// ---- what the screen shows ----------------------------------------------------

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr;  // bottom row first, rows padded to 4 bytes
    COLORREF At(int x, int y) const {
        const int stride = (width * 3 + 3) & ~3;
        const std::size_t i = static_cast<std::size_t>(height - 1 - y) * stride + x * 3;
        return RGB(bgr[i + 2], bgr[i + 1], bgr[i]);
    }
};

// A 24-bit BMP as import writes it ("bmp3:").
std::optional<Screenshot> ReadBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                          b[at + 3] << 24);
    };
    Screenshot s;
    s.width = static_cast<int>(u32(18));
    s.height = static_cast<int>(u32(22));
    if (b[28] != 24 || s.width <= 0 || s.height <= 0) return std::nullopt;
    const std::size_t offset = u32(10);
    s.bgr.assign(b.begin() + static_cast<long>(offset), b.end());
    if (s.bgr.size() < static_cast<std::size_t>((s.width * 3 + 3) & ~3) * s.height) {
        return std::nullopt;
    }
    return s;
}

// The screen as the X server has it: import saves it when asked (SHOT, a
// Unix path, set by under-xvfb.sh).
std::optional<Screenshot> TakeScreenshot(ShifterWindow& w) {
    const char* shot = std::getenv("SHOT");
    if (!shot) return std::nullopt;
    const std::string unixPath = shot;
    std::string path = "Z:" + unixPath;
    for (char& ch : path) {
        if (ch == '/') ch = '\\';
    }
    DeleteFileA((path + ".taken").c_str());
    std::ofstream(path + ".ready") << "ready\n";
    PumpUntil(
        &w,
        [&] { return GetFileAttributesA((path + ".taken").c_str()) != INVALID_FILE_ATTRIBUTES; },
        20000);
    return ReadBmp(path);
}

TEST_F(Win32Window, TheScreenShowsThePanelsTheDialogDrewAroundItsControls) {
    Start();
    ASSERT_TRUE(Wait([&] { return D().LinkOpen() && !W().GetText(id::kSerialEdit).empty(); }));
    PumpFor(&W(), 500);
    // Above any other window (there is no window manager to raise it).
    SetWindowPos(W().Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpFor(&W(), 100);
    POINT origin{0, 0};
    ClientToScreen(W().Handle(), &origin);
    const PixelSurface& surface = W().ClientSurface();
    std::optional<Screenshot> shot;
    int compared = 0, differing = 0, notGround = 0;
    // wine hands a window's pixels to the X server a moment after they were
    // drawn: a shot taken in between is taken again (three at most).
    for (int attempt = 0; attempt < 3; ++attempt) {
        shot = TakeScreenshot(W());
        ASSERT_TRUE(shot) << "run under under-xvfb.sh with SHOT=FILE.bmp";
        compared = differing = notGround = 0;
        // A grid across every drawn place (the map, the tiles, the step
        // boxes and pictures), where no control sits.
        for (const panel::Place& p : panel::PanelPlaces(D().ScaleX(), D().ScaleY())) {
            for (int y = p.rect.top + 2; y < p.rect.bottom - 2; y += 7) {
                for (int x = p.rect.left + 2; x < p.rect.right - 2; x += 7) {
                    POINT at{x, y};
                    HWND under = ChildWindowFromPointEx(W().Handle(), at, CWP_SKIPINVISIBLE);
                    if (under && under != W().Handle() &&
                        (GetWindowLongW(under, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) {
                        continue;
                    }
                    const Rgb drawn = surface.Pixel(x, y);
                    const COLORREF seen = shot->At(origin.x + x, origin.y + y);
                    ++compared;
                    if (RGB((drawn >> 16) & 0xFF, (drawn >> 8) & 0xFF, drawn & 0xFF) != seen) {
                        ++differing;
                    }
                    if (drawn != 0xF0F0F0) ++notGround;
                }
            }
        }
        if (differing <= compared / 20) break;
        PumpFor(&W(), 500);
    }
    ASSERT_GT(compared, 0);
    EXPECT_GT(notGround, 0);  // the map was drawn
    // The cross-hair may have turned between the copy and the shot.
    EXPECT_LE(differing, compared / 20) << compared;
    // Where a button sits, the button shows (its caption's dark pixels),
    // not the ground the surface has under it.
    RECT close;
    GetWindowRect(W().Control(id::kClose), &close);
    int dark = 0;
    for (int y = close.top; y < close.bottom; ++y) {
        for (int x = close.left; x < close.right; ++x) {
            const COLORREF c = shot->At(x, y);
            if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60) ++dark;
        }
    }
    EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace korvex::win32

int main(int argc, char** argv) {
    // The window with the lever pad as the program shows it (screenshots).
    if (argc >= 2 && std::strcmp(argv[1], "--run-window") == 0) {
        korvex::win32::WindowRequest request;
        request.simulate = true;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--demo") == 0) request.demo = true;
            if (std::strcmp(argv[i], "--sequential") == 0) request.sequential = true;
        }
        // With SHOT set (scripts/screenshot-windows.sh): the shot is asked
        // for after KORVEX_SHOT_DELAY seconds, then the window is closed.
        std::thread shooter;
        if (const char* shot = std::getenv("SHOT")) {
            const char* delay = std::getenv("KORVEX_SHOT_DELAY");
            const int seconds = delay ? std::atoi(delay) : 20;
            std::string path = std::string("Z:") + shot;
            for (char& ch : path) {
                if (ch == '/') ch = '\\';
            }
            shooter = std::thread([path, seconds] {
                Sleep(static_cast<DWORD>(seconds) * 1000);
                std::ofstream(path + ".ready") << "ready\n";
                for (int i = 0; i < 600; ++i) {
                    if (GetFileAttributesA((path + ".taken").c_str()) != INVALID_FILE_ATTRIBUTES)
                        break;
                    Sleep(100);
                }
                if (HWND w = FindWindowW(L"korvex-tool dialog", nullptr)) {
                    PostMessageW(w, WM_CLOSE, 0, 0);
                }
            });
        }
        const int status = korvex::win32::RunWindow(request);
        if (shooter.joinable()) shooter.join();
        return status;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
