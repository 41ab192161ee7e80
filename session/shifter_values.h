#pragma once
// What a shifter stores that a user may want to see, keep or put back: its
// identity and the values a calibration leaves in its memory.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/product_facts.h"
#include "link/shifter_contract.h"

namespace korvex::session {

// Names of the H8 calibration block, in device order.
inline constexpr std::array<std::string_view, 8> kH8ValueNames{
    "odd_limit",    "even_limit",   "boundary_1_3", "boundary_3_5",
    "boundary_5_7", "boundary_2_4", "boundary_4_6", "boundary_6_R"};
// Names of the sequential block, in device order.
inline constexpr std::array<std::string_view, 2> kSeqValueNames{"down", "up"};

struct ShifterIdentity {
    std::string path;
    std::uint16_t productId = 0;  // 0 until the shifter has said
    std::optional<std::uint32_t> serial;
    std::optional<int> firmware;  // major * 256 + minor

    const ProductFacts& Product() const { return FactsOfProduct(productId); }
};

// "main" or "alternative".
std::string_view ProductName(std::uint16_t productId);
// "1.2" from major * 256 + minor.
std::string FirmwareText(int version);
// The serial text; "(none)" when the shifter holds no serial number.
std::string SerialDisplay(std::optional<std::uint32_t> serial);

// The stored values, each a byte of the shifter's memory.
struct StoredSet {
    std::array<int, 8> h8{};          // device order
    std::array<int, 2> sequential{};  // down, up
    int h8Gain = 0;
    int sequentialGain = 0;
    bool analogModeOn = false;

    bool operator==(const StoredSet&) const = default;
};

// The name of the first value that differs ("h8.boundary_1_3", "gains.h8",
// ...) with both values; empty when the sets are equal.
std::string FirstDifference(const StoredSet& expected, const StoredSet& actual);

}  // namespace korvex::session
