#include "simulated_shifter/gain_scale.h"

#include <array>
#include <cmath>

namespace korvex::sim {
namespace {

struct GainRow {
    std::uint8_t code;
    double percent;
};

// The firmware's own copy of the gain steps (the device does not share the
// program's table).
constexpr std::array<GainRow, 45> kGainRows{{
    {0x1F, 31.3},  {0x1E, 32.2},  {0x1D, 33.4},  {0x1C, 34.6},  {0x1B, 35.7},  {0x1A, 37.1},
    {0x19, 38.5},  {0x18, 40.0},  {0x17, 41.6},  {0x16, 43.6},  {0x15, 45.5},  {0x14, 47.7},
    {0x13, 50.0},  {0x12, 52.5},  {0x11, 55.5},  {0x10, 58.8},  {0x0F, 62.5},  {0x0E, 66.6},
    {0x0D, 71.5},  {0x0C, 77.0},  {0x0B, 83.4},  {0x0A, 90.8},  {0x09, 100.0}, {0x08, 111.1},
    {0x2F, 117.6}, {0x07, 125.0}, {0x2D, 133.4}, {0x06, 142.8}, {0x2B, 153.9}, {0x05, 166.6},
    {0x29, 181.8}, {0x04, 200.0}, {0x4F, 210.5}, {0x27, 222.3}, {0x4D, 235.4}, {0x03, 250.0},
    {0x4B, 266.6}, {0x25, 285.7}, {0x49, 307.6}, {0x02, 333.4}, {0x47, 363.7}, {0x23, 400.0},
    {0x45, 444.5}, {0x01, 500.0}, {0x43, 571.5},
}};

// The same by code, looked up for every status report: a search of the
// rows cost more than the rest of the report. Unknown codes hold -1.
constexpr auto kPercentByCode = [] {
    std::array<double, 256> t{};
    t.fill(-1.0);
    for (const auto& row : kGainRows) t[row.code] = row.percent;
    return t;
}();

}  // namespace

std::optional<double> MainGainPercent(std::uint8_t code) {
    const double percent = kPercentByCode[code];
    if (percent < 0.0) return std::nullopt;
    return percent;
}

double AlternativeGainPercent(std::uint8_t value) {
    return static_cast<double>(value) * 100.0 / kAlternativeUnityValue;
}

// The result can leave the byte range: 228 at 200 % gives 328, and 28 gives -72. Callers that need
// a byte must limit it.
long ScaleAxis(double position, double percent) {
    return std::lround(128.0 + (position - 128.0) * percent / 100.0);
}

namespace {
// The position as a table index, or -1 when it is not a whole 0..255.
int WholeIndex(double position) {
    if (!(position >= 0.0 && position <= 255.0)) return -1;
    const int whole = static_cast<int>(position);
    return whole == position ? whole : -1;
}
}  // namespace

long AxisScaling::Scale(double position, double percent) {
    const int at = WholeIndex(position);
    if (at < 0) return ScaleAxis(position, percent);
    if (percent != m_percent) {
        for (int p = 0; p < 256; ++p) m_scaled[p] = ScaleAxis(p, percent);
        m_percent = percent;
    }
    return m_scaled[at];
}

long RoundPosition(double position) {
    const int at = WholeIndex(position);
    return at >= 0 ? at : std::lround(position);
}

}  // namespace korvex::sim
