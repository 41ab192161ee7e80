#pragma once
// How the shifter's firmware turns its live gain into axis scaling.
#include <cstdint>
#include <optional>

namespace korvex::sim {

// Percent of a main-product gain code; nullopt for a code the firmware does
// not know (such a code in an intensity set is ignored).
std::optional<double> MainGainPercent(std::uint8_t code);

// The alternative product takes a plain number: 64 is 100 %, so the
// program's default of 254 (about 397 %) drives a normal lever travel into
// the ends of the axis and auto-intensity has to bring it down.
double AlternativeGainPercent(std::uint8_t value);
constexpr std::uint8_t kAlternativeUnityValue = 64;

// One axis at a gain: 128 + (p - 128) x percent / 100, rounded half away
// from zero; not clamped.
long ScaleAxis(double position, double percent);

}  // namespace korvex::sim
