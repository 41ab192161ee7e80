#include "headless/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace korvex::headless {

const JsonValue::Member* JsonValue::Find(std::string_view key) const {
    for (const auto& m : members) {
        if (m.key == key) return &m;
    }
    return nullptr;
}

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

JsonValue* JsonDocument::NewValue(JsonValue::Type type, int line) {
    m_values.push_back(std::make_unique<JsonValue>());
    JsonValue* v = m_values.back().get();
    v->type = type;
    v->line = line;
    return v;
}

namespace {
// Deep enough for any scenario; bounds the recursion on hostile input.
constexpr int kMaxDepth = 64;
}  // namespace

class JsonParser {
public:
    JsonParser(JsonDocument& doc, std::string_view text) : m_doc(doc), m_text(text) {}

    bool Run(JsonError& error) {
        SkipSpace();
        JsonValue* root = ParseValue(0);
        if (root) {
            SkipSpace();
            if (m_pos != m_text.size()) Fail("unexpected text after the end of the document");
        }
        if (!m_error.message.empty()) {
            error = m_error;
            return false;
        }
        m_doc.m_root = root;
        return true;
    }

private:
    bool Failed() const { return !m_error.message.empty(); }
    std::nullptr_t Fail(std::string message) {
        if (!Failed()) m_error = JsonError{m_line, std::move(message)};
        return nullptr;
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    void SkipSpace() {
        while (!AtEnd()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++m_pos;
        }
    }

    bool Literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word) return false;
        m_pos += word.size();
        return true;
    }

    JsonValue* ParseValue(int depth) {
        if (depth > kMaxDepth) return Fail("nesting deeper than 64 levels");
        if (AtEnd()) return Fail("unexpected end of the document");
        const int line = m_line;
        char c = Peek();
        if (c == '{') return ParseObject(depth);
        if (c == '[') return ParseArray(depth);
        if (c == '"') {
            JsonValue* v = m_doc.NewValue(JsonValue::Type::String, line);
            if (!ParseString(v->text)) return nullptr;
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        if (Literal("true")) {
            JsonValue* v = m_doc.NewValue(JsonValue::Type::Bool, line);
            v->boolean = true;
            return v;
        }
        if (Literal("false")) return m_doc.NewValue(JsonValue::Type::Bool, line);
        if (Literal("null")) return m_doc.NewValue(JsonValue::Type::Null, line);
        return Fail(std::string("unexpected character '") + Printable(c) + "'");
    }

    static std::string Printable(char c) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
            return buf;
        }
        return std::string(1, c);
    }

    JsonValue* ParseObject(int depth) {
        JsonValue* obj = m_doc.NewValue(JsonValue::Type::Object, m_line);
        ++m_pos;  // '{'
        SkipSpace();
        if (Peek() == '}') {
            ++m_pos;
            return obj;
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '"') return Fail("expected a field name in double quotes");
            JsonValue::Member member;
            member.keyLine = m_line;
            if (!ParseString(member.key)) return nullptr;
            if (obj->Find(member.key)) {
                m_line = member.keyLine;
                return Fail("field \"" + member.key + "\" appears twice");
            }
            SkipSpace();
            if (Peek() != ':') return Fail("expected ':' after field \"" + member.key + "\"");
            ++m_pos;
            SkipSpace();
            member.value = ParseValue(depth + 1);
            if (!member.value) return nullptr;
            obj->members.push_back(std::move(member));
            SkipSpace();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return obj;
            }
            return Fail("expected ',' or '}' in an object");
        }
    }

    JsonValue* ParseArray(int depth) {
        JsonValue* arr = m_doc.NewValue(JsonValue::Type::Array, m_line);
        ++m_pos;  // '['
        SkipSpace();
        if (Peek() == ']') {
            ++m_pos;
            return arr;
        }
        for (;;) {
            SkipSpace();
            JsonValue* item = ParseValue(depth + 1);
            if (!item) return nullptr;
            arr->items.push_back(item);
            SkipSpace();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return arr;
            }
            return Fail("expected ',' or ']' in a list");
        }
    }

    static void AppendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& value) {
        if (m_pos + 4 > m_text.size()) return Fail("incomplete \\u escape"), false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return Fail("bad hex digit in a \\u escape"), false;
            }
        }
        return true;
    }

    bool ParseString(std::string& out) {
        ++m_pos;  // opening quote
        for (;;) {
            if (AtEnd()) return Fail("unterminated string"), false;
            char c = m_text[m_pos++];
            if (c == '"') return true;
            if (c == '\n') return Fail("line break inside a string"), false;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character inside a string"), false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) return Fail("unterminated string"), false;
            char e = m_text[m_pos++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return Fail("unpaired surrogate in a \\u escape"), false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return Fail("unpaired surrogate in a \\u escape"), false;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return Fail(std::string("unknown escape '\\") + Printable(e) + "'"), false;
            }
        }
    }

    JsonValue* ParseNumber() {
        const std::size_t start = m_pos;
        bool integral = true;
        if (Peek() == '-') ++m_pos;
        if (Peek() == '0') {
            ++m_pos;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        } else {
            return Fail("malformed number");
        }
        if (Peek() == '.') {
            integral = false;
            ++m_pos;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail("malformed number");
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integral = false;
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') ++m_pos;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail("malformed number");
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        }
        JsonValue* v = m_doc.NewValue(JsonValue::Type::Number, m_line);
        v->text = std::string(m_text.substr(start, m_pos - start));
        // from_chars, not strtod: the result must not depend on the locale
        // (a Qt application sets the user's locale at start).
        auto [end, ec] =
            std::from_chars(v->text.data(), v->text.data() + v->text.size(), v->number);
        if (ec != std::errc() || end != v->text.data() + v->text.size())
            return Fail("number out of range");
        v->integral = integral;
        if (!std::isfinite(v->number)) return Fail("number out of range");
        return v;
    }

    JsonDocument& m_doc;
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    JsonError m_error;
};

bool JsonDocument::Parse(std::string_view text, JsonError& error) {
    m_values.clear();
    m_root = nullptr;
    JsonParser parser(*this, text);
    return parser.Run(error);
}

}  // namespace korvex::headless
