#pragma once
// A register reply as the shifter sends it (id 2, code, qualifier, data),
// decoded for a product, and stored values that every reply of a stored
// value changes.
#include <cstdint>
#include <vector>

#include "link/product_facts.h"
#include "link/register_reply.h"
#include "link/stored_set.h"

namespace korvex::testing {

inline RegisterReply Decoded(std::uint8_t code, std::uint8_t qualifier,
                             const std::vector<std::uint8_t>& data,
                             const ProductFacts& product = kMainProduct) {
    std::uint8_t r[12] = {2, 0, code, qualifier};
    for (std::size_t i = 0; i < data.size() && 4 + i < 12; ++i) r[4 + i] = data[i];
    return DecodeRegisterReply(r, product);
}

inline StoredSet NoReplysValues() {
    StoredSet s;
    s.h8 = {1, 2, 3, 4, 5, 6, 7, 8};
    s.sequential = {9, 10};
    s.h8Gain = 11;
    s.sequentialGain = 12;
    s.analogModeOn = true;
    return s;
}

}  // namespace korvex::testing
