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
#include "simulated_shifter/gate_walk.h"
#include "simulated_shifter/simulated_game_view.h"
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
    // The game nodes of the shifter: the machine's, or the simulated one's.
    std::unique_ptr<GameViewSource> games = MakeGameViewSource();
#ifdef KORVEX_HAVE_SIM
    // One simulated shifter with its factory values, alone on its host: a
    // --simulate action never reaches real hardware.
    std::unique_ptr<sim::SimulatedHidHost> simHost;
    std::shared_ptr<sim::GateWalk> walk;
    if (request.simulate) {
        simHost = std::make_unique<sim::SimulatedHidHost>(clock);
        sim::ShifterConfig config;
        config.sequentialMode = request.sequential;
        if (request.reportRateHz != 0) config.reportRateHz = request.reportRateHz;
        sim::ParseGameFault(request.gameFault, config.gameFault);
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        shifter->SetReplay(linkRecording.Replay());
        // Nobody holds a simulated lever: --games-see walks it through the gates.
        walk = std::make_shared<sim::GateWalk>(shifter, request.seconds * 1000);
        simHost->Add(std::move(shifter));
        host = simHost.get();
        games = std::make_unique<sim::SimulatedGameViewSource>(*simHost);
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
    context.games = games.get();
#ifdef KORVEX_HAVE_SIM
    if (walk) context.lever = [walk](std::uint32_t elapsedMs) { walk->At(elapsedMs); };
#endif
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
