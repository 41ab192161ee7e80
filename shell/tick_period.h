#pragma once
#include <cstdint>

namespace korvex {

// The tick's period: how often the dialog empties the link's input ring.
inline constexpr std::uint32_t kTickPeriodMs = 40;

}  // namespace korvex
