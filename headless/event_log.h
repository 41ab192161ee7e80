#pragma once
// The event log of a headless run: one JSON object per line, each starting
// with "t", the virtual milliseconds since the run began. Only integers,
// booleans and strings are written, so the bytes never depend on the machine.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace korvex::headless {

// JSON string contents: quotes, backslashes and control characters escaped;
// valid UTF-8 kept; a byte that is not valid UTF-8 written as \u00XX so the
// line stays valid JSON and the byte can still be told.
std::string JsonEscape(std::string_view text);

// "01 04 00 81": bytes as upper-case hex pairs separated by spaces.
std::string HexBytes(std::span<const std::uint8_t> bytes);

// Builds one log line.
class EventLine {
public:
    explicit EventLine(std::uint64_t t);
    EventLine& Int(std::string_view key, std::int64_t value);
    EventLine& Bool(std::string_view key, bool value);
    EventLine& Str(std::string_view key, std::string_view value);
    template <class Range>
    EventLine& Ints(std::string_view key, const Range& values) {
        Key(key);
        m_text += '[';
        bool first = true;
        for (auto v : values) {
            if (!first) m_text += ',';
            first = false;
            m_text += std::to_string(static_cast<std::int64_t>(v));
        }
        m_text += ']';
        return *this;
    }
    // A nested object written by the caller (already valid JSON).
    EventLine& Raw(std::string_view key, std::string_view json);
    // The finished line, with its closing brace and newline.
    std::string Finish() const { return m_text + "}\n"; }

private:
    void Key(std::string_view key);
    std::string m_text;
};

// A nested object built like a line, without "t".
class JsonObject {
public:
    JsonObject& Int(std::string_view key, std::int64_t value);
    JsonObject& Str(std::string_view key, std::string_view value);
    template <class Range>
    JsonObject& Ints(std::string_view key, const Range& values) {
        Key(key);
        m_text += '[';
        bool first = true;
        for (auto v : values) {
            if (!first) m_text += ',';
            first = false;
            m_text += std::to_string(static_cast<std::int64_t>(v));
        }
        m_text += ']';
        return *this;
    }
    std::string Finish() const { return "{" + m_text + "}"; }

private:
    void Key(std::string_view key);
    std::string m_text;
};

class EventLog {
public:
    explicit EventLog(std::ostream& out) : m_out(out) {}
    void Write(const EventLine& line) { m_out << line.Finish(); }
    bool Good() const { return m_out.good(); }
    void Flush() { m_out.flush(); }

private:
    std::ostream& m_out;
};

}  // namespace korvex::headless
