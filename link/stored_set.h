#pragma once
// The values a calibration leaves in the shifter's memory, taken from the
// shifter's register replies in one place, with their names and the first
// difference between two sets.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/register_reply.h"

namespace korvex {

// Names of the H8 calibration block in device order, as files and the
// terminal give them.
inline constexpr std::array<std::string_view, 8> kH8ValueNames{
    "odd_limit",    "even_limit",   "boundary_1_3", "boundary_3_5",
    "boundary_5_7", "boundary_2_4", "boundary_4_6", "boundary_6_R"};
// Names of the sequential block, in device order.
inline constexpr std::array<std::string_view, 2> kSeqValueNames{"down", "up"};

// Which stored values a reply answered (bits; 0 for none).
namespace stored {
inline constexpr unsigned kH8Gain = 1;
inline constexpr unsigned kSequentialGain = 2;
inline constexpr unsigned kAnalog = 4;
inline constexpr unsigned kH8 = 8;
inline constexpr unsigned kSequential = 16;
inline constexpr unsigned kAll = kH8Gain | kSequentialGain | kAnalog | kH8 | kSequential;
}  // namespace stored

// The stored values, each a byte of the shifter's memory.
struct StoredSet {
    std::array<int, 8> h8{};          // device order
    std::array<int, 2> sequential{};  // down, up
    int h8Gain = 0;
    int sequentialGain = 0;
    bool analogModeOn = false;

    bool operator==(const StoredSet&) const = default;

    // Takes the values a reply carries; which of them it answered (stored::
    // bits), 0 for a reply of no stored value.
    unsigned Take(const RegisterReply& reply);
};

// The first value in which two sets differ, in the order h8 (device order),
// sequential, H8 gain, sequential gain, analog mode.
struct StoredDifference {
    unsigned part = 0;      // one stored:: bit
    std::size_t index = 0;  // within the h8 or sequential block
    int expected = 0;       // the analog mode as 1 for on, 0 for off
    int actual = 0;
};
std::optional<StoredDifference> FirstDifference(const StoredSet& expected, const StoredSet& actual);

}  // namespace korvex
