/*
 * Turns a JSON text into a tree of values by recursive descent, in one forward pass with no
 * separate token stage. Document::Parse drops the earlier tree and runs a Parser, which creates
 * each value through the Document, so the plain pointers inside the tree stay good until the next
 * Parse or the Document's end. Offset, line number and line start advance together and give every
 * value and fault its place. The first fault fills the caller's Fault and throws Stop, which Parse
 * turns into false.
 */
#include "json/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/utf8.h"

namespace korvex::json {

// Searches linearly in written order. The result points into the members vector, so adding a
// member may invalidate it.
const Value::Member* Value::Find(std::string_view key) const {
    for (const auto& m : members) {
        if (m.key == key) return &m;
    }
    return nullptr;
}

Value* Document::NewValue(Value::Type type, int line, int column) {
    // Each value has its own allocation: when the vector grows, only the owners move, and pointers
    // held by half-built parents stay valid.
    m_values.push_back(std::make_unique<Value>());
    Value* v = m_values.back().get();
    v->type = type;
    v->line = line;
    v->column = column;
    return v;
}

namespace {
// Unwinds the parser to Parse once the fault is filled in.
struct Stop {};
}  // namespace

class Parser {
public:
    Parser(Document& doc, std::string_view text, const Limits& limits, Fault& fault)
        : m_doc(doc), m_text(text), m_limits(limits), m_fault(fault) {}

    // Accepts exactly one value with optional white space around it. An empty or blank text ends
    // in ParseValue as NoValue.
    Value* Run() {
        Space();
        Value* root = ParseValue(0);
        Space();
        if (!AtEnd()) Fail(Fault::Kind::TextAfterEnd);
        return root;
    }

private:
    // Reports the cursor's current place, so callers must leave the cursor on the offending byte.
    // At the end of the text found is '\0', and atEnd tells that apart from a real zero byte.
    [[noreturn]] void Fail(Fault::Kind kind, std::string subject = {}) {
        m_fault = Fault{};
        m_fault.kind = kind;
        m_fault.line = m_line;
        m_fault.column = Column();
        m_fault.atEnd = AtEnd();
        m_fault.found = Peek();
        m_fault.subject = std::move(subject);
        throw Stop{};
    }
    // A fault placed at an earlier point of the same line.
    [[noreturn]] void FailAt(int line, std::size_t pos, std::size_t lineStart, Fault::Kind kind,
                             std::string subject) {
        // Moving the cursor back lets Fail read column and found byte from the earlier place;
        // parsing never resumes, since Fail throws.
        m_line = line;
        m_pos = pos;
        m_lineStart = lineStart;
        Fail(kind, std::move(subject));
    }
    // Counts bytes from 1: with the line starting at offset 10 and the cursor at 14, the column is
    // 5.
    int Column() const { return static_cast<int>(m_pos - m_lineStart + 1); }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    bool PeekDigit() const { return Peek() >= '0' && Peek() <= '9'; }

    void Space() {
        while (!AtEnd()) {
            const char c = m_text[m_pos];
            // The only place that counts lines, which suffices because ParseString refuses raw
            // line breaks. In "\r\n" the '\r' is plain space, so the pair counts once.
            if (c == '\n') {
                ++m_pos;
                ++m_line;
                m_lineStart = m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    Value* Start(Value::Type type) { return m_doc.NewValue(type, m_line, Column()); }

    bool Literal(std::string_view word) {
        // Near the end substr returns a shorter piece, which compares unequal instead of reading
        // past the text.
        if (m_text.substr(m_pos, word.size()) != word) return false;
        m_pos += word.size();
        return true;
    }

    Value* ParseValue(int depth) {
        // The root has depth 0 and each nesting adds 1, so with a limit of 64 a value at depth 64
        // passes and one at 65 fails, be it a container or a plain number.
        if (depth > m_limits.maxDepth) Fail(Fault::Kind::TooDeep);
        const char c = Peek();
        if (AtEnd()) Fail(Fault::Kind::NoValue);
        if (c == '{') return ParseObject(depth);
        if (c == '[') return ParseArray(depth);
        if (c == '"') {
            // Created before ParseString moves the cursor, so the value's place is its opening
            // quote.
            Value* v = Start(Value::Type::String);
            ParseString(v->text);
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        for (const auto& [word, type, truth] : {std::tuple{"true", Value::Type::Bool, true},
                                                std::tuple{"false", Value::Type::Bool, false},
                                                std::tuple{"null", Value::Type::Null, false}}) {
            // Compares only the word's own length: "trueish" yields true here, and the caller then
            // stops at "ish".
            if (m_text.substr(m_pos, std::string_view(word).size()) == word) {
                Value* v = Start(type);
                v->boolean = truth;
                m_pos += std::string_view(word).size();
                return v;
            }
        }
        Fail(Fault::Kind::NoValue);
    }

    Value* ParseObject(int depth) {
        Value* obj = Start(Value::Type::Object);
        ++m_pos;  // '{'
        Space();
        // The empty object is handled before the loop because the loop demands a key on every
        // round; that is also how {"a":1,} fails, with NoKey.
        if (Peek() == '}') {
            ++m_pos;
            return obj;
        }
        for (;;) {
            Space();
            if (Peek() != '"') Fail(Fault::Kind::NoKey);
            Value::Member member;
            member.keyLine = m_line;
            const std::size_t keyPos = m_pos, keyLineStart = m_lineStart;
            ParseString(member.key);
            if (obj->Find(member.key)) {
                FailAt(member.keyLine, keyPos, keyLineStart, Fault::Kind::DuplicateKey, member.key);
            }
            Space();
            if (Peek() != ':') Fail(Fault::Kind::NoColon, member.key);
            ++m_pos;
            Space();
            member.value = ParseValue(depth + 1);
            obj->members.push_back(std::move(member));
            Space();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return obj;
            }
            Fail(Fault::Kind::NoCommaOrBrace);
        }
    }

    Value* ParseArray(int depth) {
        Value* arr = Start(Value::Type::Array);
        ++m_pos;  // '['
        Space();
        // As with objects, a closing bracket is accepted here but not after a comma: [1,] fails in
        // ParseValue with NoValue.
        if (Peek() == ']') {
            ++m_pos;
            return arr;
        }
        for (;;) {
            Space();
            arr->items.push_back(ParseValue(depth + 1));
            Space();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return arr;
            }
            Fail(Fault::Kind::NoCommaOrBracket);
        }
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; ParseString ensures both.
    // Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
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

    // The four hexadecimal digits of a \u escape.
    std::uint32_t Hex4() {
        // Decided before any digit is read: when fewer than four bytes remain, whatever stops the
        // loop is reported as ShortHex, even a closing quote.
        const bool cut = m_pos + 4 > m_text.size();
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) Fail(cut ? Fault::Kind::ShortHex : Fault::Kind::BadHex);
            // For "00e9" the value goes 0, 0, 14, 233.
            value = value * 16 + static_cast<std::uint32_t>(d);
            ++m_pos;
        }
        return value;
    }

    // The cursor must be on the opening quote and ends just after the closing one. Text is
    // appended, so callers pass an empty string.
    void ParseString(std::string& out) {
        ++m_pos;  // the opening quote
        for (;;) {
            if (AtEnd()) Fail(Fault::Kind::UnendedString);
            const char c = m_text[m_pos];
            const auto u = static_cast<unsigned char>(c);
            if (c == '"') {
                ++m_pos;
                return;
            }
            if (u < 0x20) Fail(Fault::Kind::ControlInString);
            if (u >= 0x80 && m_limits.requireUtf8) {
                // A multi-byte character is checked and copied whole. Without requireUtf8 its
                // bytes fall through to the plain copy below, one at a time.
                const std::size_t n = Utf8SequenceLength(m_text, m_pos);
                if (n == 0) Fail(Fault::Kind::NotUtf8);
                out.append(m_text.substr(m_pos, n));
                m_pos += n;
                continue;
            }
            // Stepping over the backslash first makes an UnknownEscape fault point at the
            // character after it.
            ++m_pos;
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Peek();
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
                    ++m_pos;
                    std::uint32_t cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!Literal("\\u")) Fail(Fault::Kind::NoSecondHalf);
                        const std::uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail(Fault::Kind::BadSecondHalf);
                        // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                        // 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail(Fault::Kind::LoneSecondHalf);
                    }
                    AppendUtf8(out, cp);
                    // Hex4 has already moved past the digits, so this skips the shared step below
                    // the switch, which would swallow one more character.
                    continue;
                }
                default:
                    Fail(Fault::Kind::UnknownEscape);
            }
            ++m_pos;
        }
    }

    // Walks the JSON grammar by hand first, so from_chars only sees spellings that JSON allows.
    Value* ParseNumber() {
        Value* v = Start(Value::Type::Number);
        const std::size_t start = m_pos, lineStart = m_lineStart;
        auto digits = [this] {
            if (!PeekDigit()) Fail(Fault::Kind::NoDigit);
            while (PeekDigit()) ++m_pos;
        };
        v->integral = true;
        if (Peek() == '-') ++m_pos;
        // Nothing may follow a leading zero but a fraction or exponent: "012" ends as 0 and the
        // caller then stops at the 1.
        if (Peek() == '0') {
            ++m_pos;
        } else {
            digits();
        }
        if (Peek() == '.') {
            // Set by spelling, not by value: 1.0 and 1e3 are whole but not integral.
            v->integral = false;
            ++m_pos;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            v->integral = false;
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') ++m_pos;
            digits();
        }
        v->text = std::string(m_text.substr(start, m_pos - start));
        // from_chars, not strtod: the result must not depend on the locale
        // (a Qt application sets the user's locale at start).
        const auto [end, ec] =
            std::from_chars(v->text.data(), v->text.data() + v->text.size(), v->number);
        // A spelling such as 1e999 ends here; the fault is placed at the number's first character,
        // not behind its last.
        if (ec != std::errc() || end != v->text.data() + v->text.size() ||
            !std::isfinite(v->number)) {
            FailAt(v->line, start, lineStart, Fault::Kind::OutOfRange, v->text);
        }
        return v;
    }

    Document& m_doc;
    std::string_view m_text;
    const Limits& m_limits;
    Fault& m_fault;
    std::size_t m_pos = 0;
    // Offset of the current line's first byte; must change together with m_line, or columns come
    // out wrong.
    std::size_t m_lineStart = 0;
    int m_line = 1;
};

bool Document::Parse(std::string_view text, const Limits& limits, Fault& fault) {
    // Values obtained from an earlier parse are destroyed here, even if the new text then fails.
    m_values.clear();
    // Stays null unless Run returns, so Root may be called only after Parse has returned true.
    m_root = nullptr;
    try {
        m_root = Parser(*this, text, limits, fault).Run();
        return true;
    } catch (const Stop&) {
        // Frees the partly built tree; nothing of a failed text remains.
        m_values.clear();
        return false;
    }
}

}  // namespace korvex::json
