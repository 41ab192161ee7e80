#pragma once
// A way out of the program that skips main's own end: Qt's X11 platform calls
// exit() when the display connection breaks (the X server gone, the window
// killed through it). Objects on main's stack are then never destroyed, so
// the link would end without handing the shifter back. While one of these
// lives, exit() first runs its function on the thread that called exit().
#include <functional>

namespace korvex::app {

class CloseOnExit {
public:
    explicit CloseOnExit(std::function<void()> close);
    // Leaving main normally: nothing left to do at exit.
    ~CloseOnExit();
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;
};

}  // namespace korvex::app
