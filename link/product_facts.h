#pragma once
// What differs between the shifter's products, one row each: the link and
// the dialog read the row of the product the shifter answered as instead of
// asking which product it is. A new product is a new row.
#include <array>
#include <cstdint>
#include <string_view>

#include "link/shifter_contract.h"

namespace korvex {

// Which of the catalogue's operand columns a product's commands carry.
enum class OperandColumn : std::uint8_t { Main, Alternative };

// How the live intensity reaches the shifter.
enum class IntensityRegister : std::uint8_t {
    GainTableRow,  // one gain code, the intensity a row of the gain table
    DualSet,       // both modes' gains in one report, the intensity the code itself
};

// How much a lever report outside the inner field lowers the intensity.
enum class IntensityFall : std::uint8_t {
    DoubledAtTheEdge,  // the step for the level, doubled at the map's edge
    ByLevel,           // four steps above 128, two above 64, else one
};

// The stored and live gains: codes of the gain table (shown as its percent,
// and a restore refuses any other) or plain values (shown as they are).
enum class GainCodes : std::uint8_t { Table, Plain };

struct ProductFacts {
    std::string_view name;    // in --dump and the calibration file
    std::uint16_t productId;  // as the product-ID reply gives it
    OperandColumn operands;
    std::uint8_t h8GainReply;  // reply codes of the stored gains' registers
    std::uint8_t seqGainReply;
    IntensityRegister intensityRegister;
    int defaultIntensity;        // a calibration run starts at it
    std::uint32_t skipWindowMs;  // reports closer than this after an intensity change are skipped
    IntensityFall intensityFall;
    GainCodes gainCodes;
};

inline constexpr ProductFacts kMainProduct{
    "main",
    contract::kProductId,
    OperandColumn::Main,
    contract::reply::kH8Gain,
    contract::reply::kSeqGain,
    IntensityRegister::GainTableRow,
    44,
    600,
    IntensityFall::DoubledAtTheEdge,
    GainCodes::Table,
};

inline constexpr ProductFacts kAlternativeProduct{
    "alternative",
    contract::kAlternativeProductId,
    OperandColumn::Alternative,
    contract::reply::kH8GainAlt,
    contract::reply::kSeqGainAlt,
    IntensityRegister::DualSet,
    254,
    75,
    IntensityFall::ByLevel,
    GainCodes::Plain,
};

inline constexpr std::array<const ProductFacts*, 2> kProducts{&kMainProduct, &kAlternativeProduct};

// The row of the product ID the shifter answered with; the main product's
// for any other ID, 0 (not answered yet) included.
constexpr const ProductFacts& FactsOfProduct(std::uint16_t productId) {
    for (const ProductFacts* p : kProducts) {
        if (p->productId == productId) return *p;
    }
    return kMainProduct;
}

// "main" or "alternative", as --dump and the calibration file name it.
constexpr std::string_view ProductName(std::uint16_t productId) {
    return FactsOfProduct(productId).name;
}

}  // namespace korvex
