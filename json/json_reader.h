#pragma once
// One strict JSON reader (RFC 8259) for every file the program reads: the
// calibration file and the scenarios. It remembers where each value and each
// object key stands, so a caller can name the place at fault, and it reports
// a syntax fault as a kind and a place; each caller words it for its users.
// No comments, no trailing commas, no NaN; strings are UTF-8 unless the
// caller keeps their bytes (Limits); a key twice in one object is a fault (a
// file that says two things is ambiguous); a number outside a double's range
// is a fault, and every number keeps its spelling so a whole number too large
// for an integer type is named as written.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::json {

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };

    struct Member {
        std::string key;
        int keyLine = 0;
        Value* value = nullptr;  // owned by the document
    };

    Type type = Type::Null;
    int line = 0;    // 1-based line where the value starts
    int column = 0;  // 1-based byte column where the value starts
    bool boolean = false;
    double number = 0.0;
    bool integral = false;  // the number was written without fraction or exponent
    std::string text;       // string contents (UTF-8), or a number's spelling
    std::vector<Value*> items;
    std::vector<Member> members;

    bool IsObject() const { return type == Type::Object; }
    bool IsArray() const { return type == Type::Array; }
    bool IsString() const { return type == Type::String; }
    bool IsNumber() const { return type == Type::Number; }
    bool IsBool() const { return type == Type::Bool; }
    // The member with this key, or null.
    const Member* Find(std::string_view key) const;
};

// Why a text is not JSON, and where.
struct Fault {
    enum class Kind {
        NoValue,           // a value was expected
        TextAfterEnd,      // something follows the document's one value
        TooDeep,           // nested deeper than Limits::maxDepth
        NoKey,             // a field name in double quotes was expected
        DuplicateKey,      // subject: the key; the place is the key's
        NoColon,           // subject: the key before it
        NoCommaOrBrace,    // in an object
        NoCommaOrBracket,  // in a list
        UnendedString,     // the text ends inside double quotes
        ControlInString,   // a byte below 0x20 inside double quotes
        NotUtf8,           // a byte that does not start a UTF-8 character (requireUtf8)
        UnknownEscape,     // the character after a backslash
        ShortHex,          // the text ends within the four digits of \u
        BadHex,            // a character that is not a hexadecimal digit in \u
        NoSecondHalf,      // a first surrogate half without "\u" after it
        BadSecondHalf,     // a first surrogate half followed by something else
        LoneSecondHalf,    // a second surrogate half without the first
        NoDigit,           // a digit was expected in a number
        OutOfRange,        // subject: the number as spelt; the place is the number's
    };

    Kind kind = Kind::NoValue;
    int line = 1;
    int column = 1;      // in bytes, from 1
    bool atEnd = false;  // the place is the end of the text
    char found = '\0';   // the byte at the place, unless atEnd
    std::string subject;
};

struct Limits {
    // Bounds the recursion on hostile input.
    int maxDepth = 64;
    // Strings must be UTF-8; without it their other bytes are kept as they
    // are, for a caller that escapes them wherever it shows them.
    bool requireUtf8 = true;
};

// Owns every value of one parsed text.
class Document {
public:
    // Parses text; on failure returns false and fills fault.
    bool Parse(std::string_view text, const Limits& limits, Fault& fault);
    const Value& Root() const { return *m_root; }

private:
    Value* NewValue(Value::Type type, int line, int column);

    std::vector<std::unique_ptr<Value>> m_values;
    Value* m_root = nullptr;
    friend class Parser;
};

}  // namespace korvex::json
