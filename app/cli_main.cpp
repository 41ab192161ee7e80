#include "app/cli_main.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <iterator>
#include <memory>

#include "app/stream_diagnostics.h"
#include "cli/actions.h"
#include "hidraw/hidapi_host.h"
#include "i18n/translate.h"
#include "link/shifter_contract.h"
#include "platform/steady_clock.h"
#include "session/interruption.h"

#ifdef KORVEX_HAVE_SIM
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
