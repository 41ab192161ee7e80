/*
 * Unpacks a 32-bit serial value by division and remainder into printable text, with fixed words
 * for display when it is unread or blank.
 */
#include "link/serial_text.h"

#include <cstdio>

namespace korvex {

std::string SerialText(std::uint32_t v) {
    if (SerialBlank(v)) return {};
    // Mixed radix, least significant first: sequence number (250000),
    // letter (26), month (12), year offset (50).
    const std::uint32_t q = v / 250000u;
    const std::uint32_t sequence = v % 250000u;
    const std::uint32_t letter = q % 26u;
    const std::uint32_t month = (q / 26u) % 12u;
    const std::uint32_t yearOffset = (q / 312u) % 50u;
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    char buffer[260];
    // 78,250,005 gives q 313 and sequence 5: letter 313 % 26 = 1 (B), month 12 % 12 = 0 (printed
    // 1), year offset 1 (printed 11), so 729K111B000005.
    std::snprintf(buffer, sizeof buffer, "729K%.2d%c%c%.6d", static_cast<int>(10 + yearOffset),
                  kAlphabet[1 + month], static_cast<char>('A' + letter),
                  static_cast<int>(sequence));
    return buffer;
}

std::string SerialDisplay(std::optional<std::uint32_t> serial) {
    if (!serial) return "(not read)";
    if (SerialBlank(*serial)) return "(none)";
    return SerialText(*serial);
}

}  // namespace korvex
