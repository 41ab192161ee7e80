#pragma once
#include <cstdint>

namespace korvex {

// Millisecond clock of the program.
// Called on the user-interface thread. TimeGetTime wraps at 2^32 like any 32-bit millisecond
// counter; callers compare with the signed or unsigned rule each use documents.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t TimeGetTime() = 0;
    // Blocks the calling thread for ms milliseconds. A virtual clock advances
    // its time instead (and lets the link move reports while it "sleeps").
    virtual void Sleep(std::uint32_t ms) = 0;
};

}  // namespace korvex
