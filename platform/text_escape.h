#pragma once
// Escaping of text that came from outside (a file, a device, the command
// line) before it reaches a log line or a terminal: control bytes and bytes
// that are not valid UTF-8 must not act on the terminal or break a line.
#include <string>
#include <string_view>

namespace korvex {

enum class EscapeQuotes { No, Yes };

// Appends text with \n, \r, \t for those bytes, \u00XX for every other
// control byte (0x00-0x1F, 0x7F) and for each byte that does not start a
// valid UTF-8 sequence; valid UTF-8 is kept. With EscapeQuotes::Yes the
// double quote and the backslash are escaped too (JSON string contents).
void AppendEscaped(std::string& out, std::string_view text, EscapeQuotes quotes);

// A message for the terminal: escaped as above, quotes kept. A final newline
// is kept as the line's end.
std::string PrintableText(std::string_view text);

}  // namespace korvex
