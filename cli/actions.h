#pragma once
// The command-line actions against a HID host (the machine's, or simulated
// shifters). Results go to out, messages to err; the return value is the
// exit status: 0 done, 1 the shifter could not be reached or does not hold
// what was written, 2 a usage error or a refused file (nothing written).
#include <cstdint>
#include <ostream>
#include <string>

#include "cli/cli_options.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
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
};

int RunCliRequest(const CliRequest& request, CliContext& context);

}  // namespace korvex::cli
