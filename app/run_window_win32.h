#pragma once
// The Windows program's window: what the command line asked for, and the
// start that runs the window until it closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/link_recording.h"
#include "cli/command_line.h"
#include "link/calibration_backups.h"
#include "platform/diagnostics.h"
#include "simulated_shifter/simulated_shifter.h"
#include "win32/window/session.h"

namespace korvex::win32 {

struct WindowRequest {
    bool skipSeq = false;
    bool simulate = false;    // a simulated shifter, its lever pad beside the dialog
    bool demo = false;        // the pad walks the lever through the gates by itself
    bool sequential = false;  // the simulated shifter starts in sequential mode
    // How the simulated shifter's joystick departs from its gates
    // (--game-fault).
    sim::GameFault gameFault = sim::GameFault::None;
    bool verbose = false;         // diagnostic lines on standard error
    std::optional<double> scale;  // --scale; nullopt: the monitor's DPI
    std::optional<std::uint32_t> reportRateHz;
    // A recording the simulated shifter answers from (--replay); may be null.
    std::shared_ptr<const recording::Recording> replay;
    // Where the window keeps what a shifter holds before it overwrites it
    // (the restore control then shows); may be null.
    CalibrationBackups* backups = nullptr;
    // Wraps the host the dialog uses (the link recording's); may be empty.
    std::function<HidHost*(HidHost*)> wrapHost;
    // Where the diagnostic lines go; null: standard error with verbose.
    Diagnostics* diag = nullptr;
    // What Ctrl+Shift+B writes (SessionOptions::writeBugReport); may be
    // empty.
    decltype(SessionOptions::writeBugReport) writeBugReport;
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
MonitorInfo MonitorInfoOf(HMONITOR monitor);

// Opens the window and runs its message loop until it is closed; the exit
// status.
int RunWindow(const WindowRequest& request);

// The Windows program's window mode: the command line's window options
// (--simulate, --demo, --sequential, --replay, --scale, --verbose,
// -skipseq) as a WindowRequest, the replayed recording given to the
// simulated shifter. Returns the exit status.
int RunWin32Window(const cli::CommandLine& cl, app::LinkRecording& linkRecording,
                   const char* version);

}  // namespace korvex::win32
