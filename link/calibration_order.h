#pragma once
// The two orders of the eight H8 calibration values. Device order is how the
// shifter stores and reports them (odd limit, even limit, 1-3, 3-5, 5-7, 2-4,
// 4-6, 6-R); tune order is how they are shown and edited (even limit, odd
// limit, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3).
#include <array>

namespace korvex {

constexpr std::array<int, 8> TuneFromDevice(const std::array<int, 8>& device) {
    std::array<int, 8> tune{};
    tune[0] = device[1];
    tune[1] = device[0];
    for (int k = 0; k < 6; ++k) tune[2 + k] = device[7 - k];
    return tune;
}

constexpr std::array<int, 8> DeviceFromTune(const std::array<int, 8>& tune) {
    std::array<int, 8> device{};
    device[1] = tune[0];
    device[0] = tune[1];
    for (int k = 0; k < 6; ++k) device[7 - k] = tune[2 + k];
    return device;
}

}  // namespace korvex
