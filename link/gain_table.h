#pragma once
// The shifter's gain codes and the percent each one stands for. The row
// number is the main product's intensity index: row 0 is the weakest gain,
// row 44 the strongest. Each code occurs once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/product_facts.h"

namespace korvex {

struct GainRow {
    std::uint8_t code;
    double percent;
};

inline constexpr int kGainRows = 45;

// clang-format off
inline constexpr std::array<GainRow, kGainRows> kGainTable{{
    {0x1F, 31.3},  {0x1E, 32.2},  {0x1D, 33.4},  {0x1C, 34.6},  {0x1B, 35.7},
    {0x1A, 37.1},  {0x19, 38.5},  {0x18, 40.0},  {0x17, 41.6},  {0x16, 43.6},
    {0x15, 45.5},  {0x14, 47.7},  {0x13, 50.0},  {0x12, 52.5},  {0x11, 55.5},
    {0x10, 58.8},  {0x0F, 62.5},  {0x0E, 66.6},  {0x0D, 71.5},  {0x0C, 77.0},
    {0x0B, 83.4},  {0x0A, 90.8},  {0x09, 100.0}, {0x08, 111.1}, {0x2F, 117.6},
    {0x07, 125.0}, {0x2D, 133.4}, {0x06, 142.8}, {0x2B, 153.9}, {0x05, 166.6},
    {0x29, 181.8}, {0x04, 200.0}, {0x4F, 210.5}, {0x27, 222.3}, {0x4D, 235.4},
    {0x03, 250.0}, {0x4B, 266.6}, {0x25, 285.7}, {0x49, 307.6}, {0x02, 333.4},
    {0x47, 363.7}, {0x23, 400.0}, {0x45, 444.5}, {0x01, 500.0}, {0x43, 571.5},
}};
// clang-format on

// The row of a gain code, or -1 when the code is not in the table (any value
// outside 0..255 included).
constexpr int GainRowOfCode(int code) {
    for (int row = 0; row < kGainRows; ++row) {
        if (kGainTable[static_cast<std::size_t>(row)].code == code) return row;
    }
    return -1;
}

std::optional<double> GainPercent(int code);

// The table row an intensity value selects: value mod 45, always 0..44 (a
// negative value, which no caller should pass, still lands inside the table).
constexpr int IntensityRow(int value) {
    const int row = value % kGainRows;
    return row < 0 ? row + kGainRows : row;
}

// Text of the gain label: the plain code, or the percent from the table
// ("Gain: n/a" for a code the table does not know), as the product shows it.
std::string GainLabelText(int code, const ProductFacts& product);

}  // namespace korvex
