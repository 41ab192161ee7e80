#include "app/cli_main.h"

#include <iostream>
#include <memory>

#include "app/link_recording.h"
#include "app/stream_diagnostics.h"
#include "cli/actions.h"
#include "hidraw/hidapi_host.h"
#include "session/steady_clock.h"

#ifdef KORVEX_HAVE_SIM
#include "simulated_shifter/simulated_shifter.h"
#endif

namespace korvex::app {

std::optional<int> RunCliAction(const std::vector<std::string>& args, const char* version) {
    const cli::CliRequest request = cli::ParseCliRequest(args);
    if (request.action == cli::Action::None && request.error.empty()) return std::nullopt;
    LinkRecording linkRecording;
    if (!SetUpLinkRecording(args, linkRecording)) return 2;

    session::SteadyClock clock;
    StreamDiagnostics diag(request.verbose);
    hid::HidapiHost hidapi;
    HidHost* host = &hidapi;
#ifdef KORVEX_HAVE_SIM
    // One simulated shifter with its factory values, alone on its host: a
    // --simulate action never reaches real hardware.
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    if (request.simulate || linkRecording.Replay()) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock);
        auto shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        shifter->SetReplay(linkRecording.Replay());
        simHost->Add(std::move(shifter));
        host = simHost.get();
    }
#else
    if (request.simulate || linkRecording.Replay()) {
        std::cerr << "korvex-tool: this build has no simulated shifter\n";
        return 2;
    }
#endif
    host = linkRecording.Wrap(host);
    cli::CliContext context{*host, clock, &diag, std::cout, std::cerr, version};
    return cli::RunCliRequest(request, context);
}

}  // namespace korvex::app
