#pragma once
// The serial number text of a shifter: "729K", year, month, letter and a
// six-digit sequence number, all packed into one 32-bit value.
#include <cstdint>
#include <optional>
#include <string>

namespace korvex {

// True when the value means "no serial number stored" (0 or all ones).
constexpr bool SerialBlank(std::uint32_t v) { return v == 0 || v == 0xFFFFFFFFu; }

// The text of a serial value; empty when SerialBlank(v). Values of
// 3,900,000,000 and above wrap the year offset (mod 50), as the shifter's own
// packing does.
std::string SerialText(std::uint32_t v);

// The serial as the terminal, the files and the backups' folders show it:
// "(not read)" before the shifter said, "(none)" for a blank one.
std::string SerialDisplay(std::optional<std::uint32_t> serial);

}  // namespace korvex
