#include "app/close_on_exit.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace korvex::app {

namespace {

// User-interface thread only, as exit() is called from the event loop.
std::unique_ptr<std::function<void()>>& Pending() {
    static auto* pending = new std::unique_ptr<std::function<void()>>();  // never destroyed
    return *pending;
}

void RunAtExit() {
    // Taken first: the function may itself end up in exit().
    std::unique_ptr<std::function<void()>> close = std::move(Pending());
    if (close && *close) (*close)();
}

}  // namespace

CloseOnExit::CloseOnExit(std::function<void()> close) {
    static const bool registered = std::atexit(RunAtExit) == 0;
    (void)registered;
    Pending() = std::make_unique<std::function<void()>>(std::move(close));
}

CloseOnExit::~CloseOnExit() { Pending().reset(); }

}  // namespace korvex::app
