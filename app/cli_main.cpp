#include "app/cli_main.h"

#include <iostream>
#include <memory>

#include "app/stream_diagnostics.h"
#include "cli/actions.h"
#include "hidraw/hidapi_host.h"
#include "session/steady_clock.h"

#ifdef KORVEX_HAVE_SIM
#include "simulated_shifter/simulated_shifter.h"
#endif

namespace korvex::app {

int RunCliAction(const cli::CliRequest& request, const char* version,
                 LinkRecording& linkRecording) {
    session::SteadyClock clock;
    StreamDiagnostics diag(request.verbose);
    hid::HidapiHost hidapi;
    HidHost* host = &hidapi;
#ifdef KORVEX_HAVE_SIM
    // One simulated shifter with its factory values, alone on its host: a
    // --simulate action never reaches real hardware.
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    if (request.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock);
        sim::ShifterConfig config;
        config.sequentialMode = request.sequential;
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        shifter->SetReplay(linkRecording.Replay());
        simHost->Add(std::move(shifter));
        host = simHost.get();
    }
#else
    if (request.simulate) {
        std::cerr << "korvex-tool: this build has no simulated shifter\n";
        return 2;
    }
#endif
    host = linkRecording.Wrap(host);
    cli::CliContext context{*host, clock, &diag, std::cout, std::cerr, version};
    context.in = &std::cin;
    return cli::RunCliRequest(request, context);
}

}  // namespace korvex::app
