#pragma once
// What a shifter stores that a user may want to see, keep or put back: its
// identity and the values a calibration leaves in its memory.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/product_facts.h"
#include "link/serial_text.h"
#include "link/shifter_contract.h"
#include "link/stored_set.h"

namespace korvex::session {

// The stored values and their names are the link's.
using korvex::kH8ValueNames;
using korvex::kSeqValueNames;
using korvex::SerialDisplay;
using korvex::StoredSet;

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

// The first value that differs, in the terminal's words ("h8.boundary_1_3
// is 98, expected 100", ...); empty when the sets are equal.
std::string DifferenceText(const StoredSet& expected, const StoredSet& actual);

}  // namespace korvex::session
