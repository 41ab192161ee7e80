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

// Appends text as a quoted, escaped JSON string.
void AppendQuoted(std::string& out, std::string_view text);

// The "key":value members shared by a log line and a nested object.
template <class Derived>
class JsonMembers {
public:
    Derived& Int(std::string_view key, std::int64_t value) {
        Key(key);
        m_text += std::to_string(value);
        return Self();
    }
    Derived& Bool(std::string_view key, bool value) {
        Key(key);
        m_text += value ? "true" : "false";
        return Self();
    }
    Derived& Str(std::string_view key, std::string_view value) {
        Key(key);
        AppendQuoted(m_text, value);
        return Self();
    }
    template <class Range>
    Derived& Ints(std::string_view key, const Range& values) {
        Key(key);
        m_text += '[';
        bool first = true;
        for (auto v : values) {
            if (!first) m_text += ',';
            first = false;
            m_text += std::to_string(static_cast<std::int64_t>(v));
        }
        m_text += ']';
        return Self();
    }
    // A nested value written by the caller (already valid JSON).
    Derived& Raw(std::string_view key, std::string_view json) {
        Key(key);
        m_text += json;
        return Self();
    }

protected:
    std::string m_text;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    void Key(std::string_view key) {
        if (!m_text.empty()) m_text += ',';
        AppendQuoted(m_text, key);
        m_text += ':';
    }
};

// Builds one log line; "t" comes first.
class EventLine : public JsonMembers<EventLine> {
public:
    explicit EventLine(std::uint64_t t) { m_text = "{\"t\":" + std::to_string(t); }
    // The finished line, with its closing brace and newline.
    std::string Finish() const { return m_text + "}\n"; }
};

// A nested object built like a line, without "t".
class JsonObject : public JsonMembers<JsonObject> {
public:
    std::string Finish() const { return "{" + m_text + "}"; }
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
