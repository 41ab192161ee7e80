#pragma once
// What the simulated shifter's lever pad holds and how it moves the lever,
// the same beside the Qt window and the Win32 one: its gates, the demo's
// route, its timings and its measures. Toolkit-free.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvex::qtwin {

inline constexpr std::uint32_t kDragMs = 20;   // a drag follows the pointer closely
inline constexpr std::uint32_t kGateMs = 350;  // a gate button moves like a hand would
inline constexpr int kRefreshMs = 33;          // the pad follows a moving lever at 30 Hz

inline const char* const kH8Gates[] = {"1", "2", "3", "4", "5", "6", "7", "R", "N"};
inline const char* const kSeqGates[] = {"-", "N", "+"};

// The demo's route: the gears in order through neutral, as a calibration
// asks, with a pause in each gate.
inline const char* const kDemoRoute[] = {"1", "N", "2", "N", "3", "N", "4", "N",
                                         "5", "N", "6", "N", "7", "N", "R", "N"};
// In sequential mode: both ends of the one slot, through its rest position.
inline const char* const kSeqDemoRoute[] = {"-", "N", "+", "N"};

// The panel's measures in window coordinates at a scale: every size is
// fixed, so the panel keeps its size whatever the mode shows.
struct PadMetrics {
    explicit PadMetrics(double scale) {
        const auto at = [scale](double v) {
            return std::max(1, static_cast<int>(std::lround(v * scale)));
        };
        margin = at(8);
        gap = at(4);
        area = at(256);
        buttonHeight = at(24);
        width = area + 2 * margin;
        height = margin + area + gap + buttonHeight + gap + buttonHeight + margin;
    }
    int margin, gap, area, buttonHeight, width, height;
};

}  // namespace korvex::qtwin
