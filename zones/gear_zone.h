#pragma once
#include <cstdint>

namespace korvex {

// One fitted gear zone: a core circle and a ring around it, on the trace map.
struct GEAR_ZONE {
    std::int32_t nX = 0;       // column of the centre; may lie outside 0..255
    std::int32_t nY = 0;       // row of the centre; may lie outside 0..255
    std::int32_t nRadius = 0;  // core radius, 0 in a cleared slot
    double dCoreArea = 0.0;
    double dDensity = 0.0;
    std::int32_t nRing = 0;  // ring width, 0 in a cleared slot
    double dRingArea = 0.0;
    double dSpread = 0.0;
    std::uint32_t dwStamp = 0;  // clock at the call that last refined or placed it
    double dScore = 0.0;        // 0: empty or invalidated
};

}  // namespace korvex
