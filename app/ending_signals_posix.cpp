#include <signal.h>

#include <csignal>
#include <iterator>

#include "app/ending_signals.h"
#include "session/interruption.h"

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

bool g_installed[std::size(kEnding)]{};
struct sigaction g_old[std::size(kEnding)]{};

}  // namespace

EndingSignals::EndingSignals() {
    for (std::size_t i = 0; i < std::size(kEnding); ++i) {
        struct sigaction act {};
        act.sa_handler = OnEndingSignal;
        sigemptyset(&act.sa_mask);
        g_installed[i] = ::sigaction(kEnding[i], nullptr, &g_old[i]) == 0 &&
                         g_old[i].sa_handler != SIG_IGN &&
                         ::sigaction(kEnding[i], &act, nullptr) == 0;
    }
}

EndingSignals::~EndingSignals() {
    for (std::size_t i = 0; i < std::size(kEnding); ++i) {
        if (g_installed[i]) ::sigaction(kEnding[i], &g_old[i], nullptr);
        g_installed[i] = false;
    }
}

void EndingSignals::EndAsAsked() {
    if (g_signal == 0) return;
    ::signal(g_signal, SIG_DFL);
    ::raise(g_signal);
}

}  // namespace korvex::app
