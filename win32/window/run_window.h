#pragma once
// The Windows program's window: what the command line asked for, and the
// start that runs the window until it closes.
#include <cstdint>
#include <optional>
#include <string>

namespace korvex::win32 {

struct WindowRequest {
    bool skipSeq = false;
    bool simulate = false;        // a simulated shifter, its lever pad beside the dialog
    bool demo = false;            // the pad walks the lever through the gates by itself
    bool sequential = false;      // the simulated shifter starts in sequential mode
    bool verbose = false;         // diagnostic lines on standard error
    std::optional<double> scale;  // --scale; nullopt: the monitor's DPI
    std::optional<std::uint32_t> reportRateHz;
};

// Per-monitor DPI awareness (v2) for this process, before any window is made
// (the manifest asks for it too; this covers a program started without it).
void BecomeDpiAware();

// The DPI of the monitor the window opens on, and its work area in pixels.
struct MonitorInfo {
    unsigned dpi = 96;
    int workWidth = 0, workHeight = 0;
};
MonitorInfo PrimaryMonitor();

// Opens the window and runs its message loop until it is closed; the exit
// status.
int RunWindow(const WindowRequest& request);

}  // namespace korvex::win32
