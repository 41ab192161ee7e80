#pragma once
// How the shifter's firmware turns its live gain into axis scaling.
#include <array>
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

// ScaleAxis for every status report, from a table of the whole positions
// 0..255 at the last percent asked for (a lever at rest or at a gate sits
// on one), made again when the gain changes: the same values without two
// roundings per report. Other positions are computed as they come.
class AxisScaling {
public:
    long Scale(double position, double percent);

private:
    double m_percent = -1.0;  // the table's; none yet
    std::array<long, 256> m_scaled{};
};

// std::lround of a position, a whole one without the call.
long RoundPosition(double position);

}  // namespace korvex::sim
