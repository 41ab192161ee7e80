/*
 * Sizes and runs the Windows window on the calling thread, from start to exit status. The
 * monitor's DPI and work area become a layout scale, which sets the size of the dialog and of the
 * lever pad beside it. The chosen HID host, real or simulated, is handed to a session, and
 * callbacks then tie window, pad and device changes together until the message loop ends. The same
 * layout rules serve the start and a later move to another monitor.
 */
#include "app/run_window_win32.h"

#include <cstdio>
#include <memory>

#include "app/stream_diagnostics.h"
#include "desktop/layout_scale.h"
#include "i18n/translate.h"
#include "platform/steady_clock.h"
#include "simulated_shifter/simulated_shifter.h"
#include "win32/window/lever_pad.h"
#include "win32/window/session.h"
#include "win32/window/window_game_views.h"
#include "winhid/device_notifications.h"
#include "winhid/win_hid_host.h"

namespace korvex::win32 {

// Has to come before the monitor is measured: Windows gives a process that is not DPI aware scaled
// sizes and 96 DPI.
void BecomeDpiAware() {
    // Windows 10 1703 and later; looked up so the program still starts on an
    // older system.
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set = user32 ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(
                                  GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                            : nullptr;
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set && set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
    // Also reached when the call above is refused, as it is once the awareness has been set, say
    // by the manifest; it then stays as set.
    SetProcessDPIAware();
}

MonitorInfo PrimaryMonitor() {
    return MonitorInfoOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

// What cannot be read keeps its default: 96 DPI, and a work area of 0 by 0.
MonitorInfo MonitorInfoOf(HMONITOR monitor) {
    MonitorInfo info;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(monitor, &mi)) {
        info.workWidth = mi.rcWork.right - mi.rcWork.left;
        info.workHeight = mi.rcWork.bottom - mi.rcWork.top;
    }
    // GetDpiForMonitor is in shcore (Windows 8.1 and later).
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    const auto get = shcore ? reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
                                  GetProcAddress(shcore, "GetDpiForMonitor")))
                            : nullptr;
    UINT x = 0, y = 0;
    // Only a DPI from 48 to 9999 is believed; anything else falls back to the screen's, and if
    // that is out of range too, 96 stays.
    if (get && get(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && x >= 48 && x < 10000) {
        info.dpi = x;
    } else {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        if (dpi >= 48 && dpi < 10000) info.dpi = static_cast<unsigned>(dpi);
    }
    return info;
}

qtwin::LayoutScale LayoutFor(const WindowRequest& request, const MonitorInfo& monitor) {
    // Whichever way the size was asked for (--scale, the monitor's DPI), a
    // window larger than the work area is made to fit. The window and its
    // frame are measured in the monitor's pixels.
    qtwin::ScaleRequest scale;
    scale.scale = request.scale;
    scale.screenDpiX = scale.screenDpiY = monitor.dpi;
    scale.availableWidth = monitor.workWidth;
    scale.availableHeight = monitor.workHeight;
    if (request.simulate) {
        // A function, not a number, since the pad's width depends on the scale being tried.
        scale.extraWidth = [](double s) { return static_cast<int>(LeverPad::SizeFor(s).cx); };
    }
    return qtwin::FitLayoutScale(scale);
}

int RunWindow(const WindowRequest& request) {
    BecomeDpiAware();
    const qtwin::LayoutScale layout = LayoutFor(request, PrimaryMonitor());
    if (!layout.warning.empty()) std::fprintf(stderr, "%s\n", layout.warning.c_str());
    // 96 DPI is scale 1, so a layout at 144 gives 1.5.
    const double factor = layout.dpiX / 96.0;

    app::StreamDiagnostics stream(request.verbose);
    Diagnostics& diag = request.diag ? *request.diag : stream;
    SteadyClock clock;
    winhid::WinHidHost windowsHid;
    HidHost* host = &windowsHid;
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    std::string simPath;
    if (request.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock, &windowsHid);
        sim::ShifterConfig config;
        config.sequentialMode = request.sequential;
        config.gameFault = request.gameFault;
        if (request.reportRateHz) config.reportRateHz = *request.reportRateHz;
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        shifter->SetReplay(request.replay);
        simPath = simHost->Add(std::move(shifter));
        host = simHost.get();
    }
    // Wrapped last, so the wrapper stands between the session and whichever host was chosen, the
    // simulated one included.
    if (request.wrapHost) host = request.wrapHost(host);
    WindowGameViews games(simHost.get());

    SessionOptions options;
    options.skipSeq = request.skipSeq;
    options.dpiX = layout.dpiX;
    options.dpiY = layout.dpiY;
    options.backups = request.backups;
    options.games = &games;
    options.writeBugReport = request.writeBugReport;
    if (request.simulate) options.extraWidth = LeverPad::SizeFor(factor).cx;
    Session session(host, diag, options, &clock);
    ShifterWindow& window = session.Window();
    // Puts WM_QUIT in the queue, which ends the message loop below.
    window.SetOnDestroyed([] { PostQuitMessage(0); });
    // Moved to a monitor of another DPI: laid out by the start's rules for
    // that monitor.
    window.SetDpiRule([&request](unsigned monitorDpi, const RECT& suggested) {
        MonitorInfo monitor = MonitorInfoOf(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
        // The DPI the window was told of wins over the one just queried; only the work area is
        // kept from the query.
        monitor.dpi = monitorDpi;
        const qtwin::LayoutScale moved = LayoutFor(request, monitor);
        if (!moved.warning.empty()) std::fprintf(stderr, "%s\n", moved.warning.c_str());
        return DialogDpi{moved.dpiX, moved.dpiY};
    });

    // Declared after the session, so it is destroyed before the session its callback refers to.
    auto notifications =
        winhid::DeviceNotifications::Create([&session] { session.NotifyDeviceChange(); });
    if (!notifications) {
        // Without notifications a rescan every second finds plugged shifters.
        diag.OutputDebugString(
            "device notifications unavailable: shifters are found by the dialog's own search");
    }
    std::unique_ptr<LeverPad> pad;
    if (simHost) {
        simHost->SetOnDeviceChange([&session] { session.NotifyDeviceChange(); });
        pad = std::make_unique<LeverPad>(window.Handle(), window.DialogWidth(), *simHost, simPath,
                                         window.Font(), factor);
        if (request.demo) pad->StartDemo();
        // Lays the pad out by the dialog's current width and font, then returns the width the pad
        // takes at that scale.
        window.SetOnLaidOutBeside([&window, &pad](double scale) {
            pad->LayOut(window.DialogWidth(), window.Font(), scale);
            return static_cast<int>(LeverPad::SizeFor(scale).cx);
        });
    }
    window.ShowWindow();

    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; comparing with 0 ends the loop on
    // both, where a plain truth test would go on after -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace korvex::win32
