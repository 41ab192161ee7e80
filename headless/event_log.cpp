/*
 * Formats text and bytes for the event log; both text functions escape alike, but only
 * AppendQuoted adds the surrounding quotes.
 */
#include "headless/event_log.h"

#include "platform/text_escape.h"

namespace korvex::headless {

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendEscaped(out, text, EscapeQuotes::Yes);
    out += '"';
}

std::string JsonEscape(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, EscapeQuotes::Yes);
    return out;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        // High half first: 0x81 gives 8, then 1. Both indexes stay within 0 to 15.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace korvex::headless
