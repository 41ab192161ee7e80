#include "app/cli_main.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <iterator>
#include <memory>

#include "app/stream_diagnostics.h"
#include "cli/actions.h"
#include "hidraw/evdev_game_view.h"
#include "hidraw/hidapi_host.h"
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

namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_signal = 0;

// The first signal asks the action to stop and close its link as Close
// does; a second one ends the program at once.
extern "C" void OnEndingSignal(int sig) {
    if (g_signal != 0) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_signal = sig;
    session::RequestInterruption();
}

// While it lives, SIGINT, SIGTERM and SIGHUP interrupt the action instead of
// killing the program between two reports (a group of register writes
// without its commit, the mode left on). Signals the caller ignores stay
// ignored.
class EndingSignals {
public:
    EndingSignals() {
        for (std::size_t i = 0; i < std::size(kEnding); ++i) {
            struct sigaction act {};
            act.sa_handler = OnEndingSignal;
            sigemptyset(&act.sa_mask);
            m_installed[i] = ::sigaction(kEnding[i], nullptr, &m_old[i]) == 0 &&
                             m_old[i].sa_handler != SIG_IGN &&
                             ::sigaction(kEnding[i], &act, nullptr) == 0;
        }
    }
    ~EndingSignals() {
        for (std::size_t i = 0; i < std::size(kEnding); ++i) {
            if (m_installed[i]) ::sigaction(kEnding[i], &m_old[i], nullptr);
        }
    }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    bool m_installed[std::size(kEnding)]{};
    struct sigaction m_old[std::size(kEnding)]{};
};

}  // namespace

int RunCliAction(const cli::CliRequest& request, const char* version,
                 LinkRecording& linkRecording) {
    StreamDiagnostics diag(request.verbose);
    return RunCliActionOn(request, version, linkRecording, std::cout, std::cerr, diag);
}

int RunCliActionOn(const cli::CliRequest& request, const char* version,
                   LinkRecording& linkRecording, std::ostream& out, std::ostream& err,
                   Diagnostics& diag, std::vector<std::string>* nodes) {
    SteadyClock clock;
    hid::HidapiHost hidapi;
    HidHost* host = &hidapi;
    // The game nodes of the shifter: its evdev nodes, or the simulated one's.
    std::unique_ptr<GameViewSource> games = std::make_unique<hid::EvdevGameViewSource>();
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
    if (g_signal != 0) {
        // The link is closed; end as the signal asked, so the caller sees it.
        out.flush();
        err.flush();
        ::signal(g_signal, SIG_DFL);
        ::raise(g_signal);
    }
    return status;
}

}  // namespace korvex::app
