#pragma once
// A status report decoded once: the buttons word, the lever, the live gain
// and the three further points, each as the shifter sent it.
#include <array>
#include <cstdint>

#include "link/shifter_contract.h"

namespace korvex {

struct StatusReport {
    // Gates in the low byte, the mode switch at contract::kSequentialModeBit.
    int buttons = 0;
    int x = 0;
    int y = 0;
    int gain = 0;
    struct Point {
        std::uint8_t x = 0;
        std::uint8_t y = 0;
    };
    std::array<Point, 3> points{};

    bool Sequential() const { return (buttons & contract::kSequentialModeBit) != 0; }
};

// Reads bytes 1 to 11 of a status report (the caller pads a shorter one).
inline StatusReport DecodeStatusReport(const std::uint8_t* report) {
    namespace st = contract::status;
    StatusReport r;
    r.buttons = report[st::kButtonsLow] + report[st::kButtonsHigh] * 256;
    r.x = report[st::kX];
    r.y = report[st::kY];
    r.gain = report[st::kGain];
    r.points = {{{report[st::kX1], report[st::kY1]},
                 {report[st::kX2], report[st::kY2]},
                 {report[st::kX3], report[st::kY3]}}};
    return r;
}

}  // namespace korvex
