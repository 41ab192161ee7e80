#pragma once
// The command-line actions against a HID host (the machine's, or simulated
// shifters). Results go to out, messages to err; the return value is the
// exit status: 0 done, 1 the shifter could not be reached, a file or the
// output could not be written, or the shifter does not hold what was
// written, 2 a usage error or a refused file (nothing written).
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "cli/cli_options.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/game_view.h"
#include "platform/hid_host.h"

namespace korvex::cli {

struct CliContext {
    HidHost& host;
    Clock& clock;
    Diagnostics* diag = nullptr;  // --verbose lines; may be null
    std::ostream& out;
    std::ostream& err;
    std::string toolVersion;  // "1.0.15"
    std::uint32_t replyTimeoutMs = 2000;
    std::istream* in = nullptr;  // --restore -; null: standard input is not offered
    // Where backups go: empty for $XDG_DATA_HOME (or ~/.local/share).
    std::string dataHome = {};
    // The UTC time files and backups are dated by ("2026-12-15T11:50:00Z");
    // empty: the system's clock. Tests set their own.
    std::function<std::string()> utcNow = {};
    // The shifters' game nodes (--games-see); null: none are known.
    GameViewSource* games = nullptr;
    // Called while --games-see watches, with the time since it began: a
    // simulated lever's walk through the gates; empty for hardware.
    std::function<void(std::uint32_t elapsedMs)> lever = {};
};

int RunCliRequest(const CliRequest& request, CliContext& context);

}  // namespace korvex::cli
