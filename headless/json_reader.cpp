/*
 * Parses JSON text with json::Document and words its faults for people. When Parse fails, Wording
 * turns the kind of the fault into a sentence, using Printable for the offending byte, and the
 * result goes out in a JsonError with the line. JsonTypeName gives the nouns for messages about a
 * value of the wrong type.
 */
#include "headless/json_reader.h"

#include <cstdio>

namespace korvex::headless {

namespace {

// Deep enough for any scenario.
constexpr int kMaxDepth = 64;

// Bytes outside 0x20..0x7E become an escape: a tab gives \x09 and the byte 0xC3 gives \xC3. The
// casts matter because plain char may be signed, where 0xC3 would be negative.
std::string Printable(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
        return buf;
    }
    return std::string(1, c);
}

std::string Wording(const json::Fault& f) {
    using Kind = json::Fault::Kind;
    switch (f.kind) {
        case Kind::NoValue:
            // At the end of the text there is no character to quote, so this is asked before found
            // is used.
            if (f.atEnd) return "unexpected end of the document";
            return "unexpected character '" + Printable(f.found) + "'";
        case Kind::TextAfterEnd:
            return "unexpected text after the end of the document";
        case Kind::TooDeep:
            return "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        case Kind::NoKey:
            return "expected a field name in double quotes";
        case Kind::DuplicateKey:
            return "field \"" + f.subject + "\" appears twice";
        case Kind::NoColon:
            return "expected ':' after field \"" + f.subject + "\"";
        case Kind::NoCommaOrBrace:
            return "expected ',' or '}' in an object";
        case Kind::NoCommaOrBracket:
            return "expected ',' or ']' in a list";
        case Kind::UnendedString:
            return "unterminated string";
        case Kind::ControlInString:
            if (f.found == '\n') return "line break inside a string";
            return "control character inside a string";
        case Kind::NotUtf8:
            return "byte '" + Printable(f.found) + "' inside a string is not UTF-8";
        case Kind::UnknownEscape:
            // A backslash as the last byte means the string never ended, which says more than
            // naming an escape that is not there.
            if (f.atEnd) return "unterminated string";
            return "unknown escape '\\" + Printable(f.found) + "'";
        case Kind::ShortHex:
            return "incomplete \\u escape";
        case Kind::BadHex:
            return "bad hex digit in a \\u escape";
        case Kind::NoSecondHalf:
        case Kind::BadSecondHalf:
        case Kind::LoneSecondHalf:
            return "unpaired surrogate in a \\u escape";
        case Kind::NoDigit:
            return "malformed number";
        case Kind::OutOfRange:
            return "number out of range";
    }
    // Reached only for a value outside the cases. The switch has no default, so a compiler can
    // warn when a new kind has no wording.
    return "?";
}

}  // namespace

// The article is part of the text, so it fits straight after "found ", as in "found a list".
const char* JsonTypeName(JsonValue::Type type) {
    switch (type) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Bool:
            return "a boolean";
        case JsonValue::Type::Number:
            return "a number";
        case JsonValue::Type::String:
            return "a string";
        case JsonValue::Type::Array:
            return "a list";
        case JsonValue::Type::Object:
            return "an object";
    }
    return "?";
}

bool JsonDocument::Parse(std::string_view text, JsonError& error) {
    json::Fault fault;
    // Bytes that are not UTF-8 pass into the scenario's values as they are;
    // every message and log line that shows one escapes it.
    if (m_doc.Parse(text, json::Limits{.maxDepth = kMaxDepth, .requireUtf8 = false}, fault)) {
        return true;
    }
    // Written on failure only; a successful parse leaves error as it was.
    error = JsonError{fault.line, Wording(fault)};
    return false;
}

}  // namespace korvex::headless
