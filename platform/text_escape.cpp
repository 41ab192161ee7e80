/*
 * Makes outside text printable in one pass over its bytes, with Utf8SequenceLength deciding which
 * bytes from 0x80 up are kept.
 */
#include "platform/text_escape.h"

#include <cstdio>

#include "platform/utf8.h"

namespace korvex {

namespace {

void AppendCode(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", c);
    out += buf;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, EscapeQuotes quotes) {
    out.reserve(out.size() + text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (quotes == EscapeQuotes::Yes && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            AppendCode(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = Utf8SequenceLength(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only this byte is escaped and the scan goes on at the next one, so a broken sequence
            // does not take the valid text after it along.
            AppendCode(out, c);
            ++i;
        }
    }
}

std::string PrintableText(std::string_view text) {
    // The final newline is set aside because AppendEscaped would turn it into \n, as it does with
    // newlines further in.
    const bool endsLine = !text.empty() && text.back() == '\n';
    if (endsLine) text.remove_suffix(1);
    std::string out;
    AppendEscaped(out, text, EscapeQuotes::No);
    if (endsLine) out += '\n';
    return out;
}

}  // namespace korvex
