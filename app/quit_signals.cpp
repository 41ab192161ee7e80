/*
 * Turns a quit signal into a callback on the event loop: the handler writes a byte to a pipe,
 * whose read end wakes a notifier.
 */
#include "app/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace korvex::app {

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit)) {
    // Made once and kept for later objects; if that fails, the signals keep their current
    // handling.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // The read end does not block, so this stops once empty, and signals that piled up give
        // one callback.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        if (m_onQuit) m_onQuit();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // From here on one of these signals ends the process at once.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace korvex::app
