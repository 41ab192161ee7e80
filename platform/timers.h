#pragma once
#include <cstdint>

namespace korvex {

// Window timers of the dialog, by id. Starting a running timer restarts it
// with the new period; stopping a stopped timer does nothing. A due timer is
// delivered as one OnTimer(id) call on the user-interface thread and keeps
// firing every period until stopped.
class TimerHost {
public:
    virtual ~TimerHost() = default;
    // User-interface thread only.
    virtual void SetTimer(int id, std::uint32_t periodMs) = 0;
    virtual void KillTimer(int id) = 0;
    // Any thread: asks the user-interface thread to (re)start a timer. Used by
    // the reader thread when the device is gone.
    virtual void PostSetTimer(int id, std::uint32_t periodMs) = 0;
};

}  // namespace korvex
