#pragma once
// A small JSON reader that remembers the line of every value and of every
// object key, so a scenario error can name the line of the field at fault.
// Strict RFC 8259: no comments, no trailing commas, no NaN; duplicate keys in
// one object are an error (a scenario that says two things is ambiguous).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvex::headless {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };

    struct Member {
        std::string key;
        int keyLine = 0;
        JsonValue* value = nullptr;  // owned by the document
    };

    Type type = Type::Null;
    int line = 0;  // 1-based line where the value starts
    bool boolean = false;
    double number = 0.0;
    bool integral = false;  // the number was written without fraction or exponent
    std::string text;       // string contents (UTF-8), or a number's spelling
    std::vector<JsonValue*> items;
    std::vector<Member> members;

    bool IsObject() const { return type == Type::Object; }
    bool IsArray() const { return type == Type::Array; }
    bool IsString() const { return type == Type::String; }
    bool IsNumber() const { return type == Type::Number; }
    bool IsBool() const { return type == Type::Bool; }
    // The member with this key, or null.
    const Member* Find(std::string_view key) const;
};

const char* JsonTypeName(JsonValue::Type type);

struct JsonError {
    int line = 0;
    std::string message;
};

// Owns every value of one parsed text.
class JsonDocument {
public:
    // Parses text; on failure returns false and fills error.
    bool Parse(std::string_view text, JsonError& error);
    const JsonValue& Root() const { return *m_root; }

private:
    JsonValue* NewValue(JsonValue::Type type, int line);

    std::vector<std::unique_ptr<JsonValue>> m_values;
    JsonValue* m_root = nullptr;
    friend class JsonParser;
};

}  // namespace korvex::headless
