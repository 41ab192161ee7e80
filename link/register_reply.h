#pragma once
// Decoding of one register reply (input report id 2) into what it says,
// without any program state. The dialog and the command-line session both
// act on the result; which product the link talks to decides the stored-gain
// reply codes.
#include <array>
#include <cstdint>

#include "link/product_facts.h"

namespace korvex {

enum class ReplyKind : std::uint8_t {
    Unknown,         // a code not in the reply table, or an unexpected qualifier
    ProductId,       // value: the product ID
    Firmware,        // value: major * 256 + minor
    AnalogMode,      // value: byte 4 (0 = analog mode on)
    H8Gain,          // value: the stored H8 gain
    SeqGain,         // value: the stored sequential gain
    H8Calibration,   // bytes: the eight values in device order
    SeqCalibration,  // bytes[0] down boundary, bytes[1] up boundary
    Serial,          // value: the serial value
};

struct RegisterReply {
    ReplyKind kind = ReplyKind::Unknown;
    std::uint32_t value = 0;
    std::array<std::uint8_t, 8> bytes{};  // data bytes 4 to 11
};

// r points at bytes 0 to 11 of a report whose id is 2.
RegisterReply DecodeRegisterReply(const std::uint8_t* r, const ProductFacts& product);

}  // namespace korvex
