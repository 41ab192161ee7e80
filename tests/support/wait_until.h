#pragma once
// Waiting in real time for what other threads or processes do.
#include <chrono>
#include <thread>

namespace korvex::testing {

// Waits (real time, generous bound) until pred holds; false on time-out.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace korvex::testing
