#include "app/cli_main.h"

#include <iostream>
#include <iterator>
#include <memory>

#include "app/device_host.h"
#include "app/ending_signals.h"
#include "app/stream_diagnostics.h"
#include "cli/actions.h"
#include "i18n/translate.h"
#include "link/shifter_contract.h"
#include "platform/steady_clock.h"
#include "session/interruption.h"

#ifdef KORVEX_HAVE_SIM
#include "simulated_shifter/simulated_shifter.h"
#endif

namespace korvex::app {

int RunCliAction(const cli::CliRequest& request, const char* version,
                 LinkRecording& linkRecording) {
    StreamDiagnostics diag(request.verbose);
    return RunCliActionOn(request, version, linkRecording, std::cout, std::cerr, diag);
}

int RunCliActionOn(const cli::CliRequest& request, const char* version,
                   LinkRecording& linkRecording, std::ostream& out, std::ostream& err,
                   Diagnostics& diag, std::vector<std::string>* nodes) {
    SteadyClock clock;
    const std::unique_ptr<HidHost> machine = MakeDeviceHost();
    HidHost* host = machine.get();
#ifdef KORVEX_HAVE_SIM
    // One simulated shifter with its factory values, alone on its host: a
    // --simulate action never reaches real hardware.
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    if (request.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock);
        sim::ShifterConfig config;
        config.sequentialMode = request.sequential;
        if (request.reportRateHz != 0) config.reportRateHz = request.reportRateHz;
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        shifter->SetReplay(linkRecording.Replay());
        simHost->Add(std::move(shifter));
        host = simHost.get();
    }
#else
    if (request.simulate) {
        err << "korvex-tool: " << i18n::Tr(N_("this build has no simulated shifter")) << "\n";
        return 2;
    }
#endif
    host = linkRecording.Wrap(host);
    if (nodes) {
        for (const auto& info : host->Enumerate(contract::kVendorId, contract::kProductId)) {
            nodes->push_back(info.path);
        }
    }
    cli::CliContext context{*host, clock, &diag, out, err, version};
    context.in = &std::cin;
    int status = 0;
    {
        EndingSignals ending;
        status = cli::RunCliRequest(request, context);
    }
    // The link is closed; end as the signal asked, so the caller sees it.
    out.flush();
    err.flush();
    EndingSignals::EndAsAsked();
    return status;
}

}  // namespace korvex::app
