#pragma once
// The scenario's JSON: the program's one reader (json/), with its syntax
// faults worded for a scenario error, which names the line of the fault.
#include <string>
#include <string_view>

#include "json/json_reader.h"

namespace korvex::headless {

using JsonValue = json::Value;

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
    const JsonValue& Root() const { return m_doc.Root(); }

private:
    json::Document m_doc;
};

}  // namespace korvex::headless
