// The scenario reader: values, the lines they are on, and the faults it must
// refuse with the right line.
#include <gtest/gtest.h>

#include <string>

#include "headless/json_reader.h"

namespace korvex::headless {
namespace {

// Parses short literal documents with JsonDocument and checks the tree or the error that comes
// out. The first test follows one valid document from Root through members, items and Find. The
// table after it holds broken documents, for which Parse has to return false and fill JsonError.
// Lines count from 1, and messages are matched by a fragment, so the wording around a fragment can
// change freely.
TEST(HeadlessJsonReader, RecordsTheLineOfEveryValueAndKey) {
    const std::string text =
        "{\n"
        "  \"a\": 1,\n"
        "  \"b\": [true,\n"
        "        \"x\\n\\u00e9\\ud83d\\ude00\"],\n"
        "  \"c\": {\"d\": null, \"e\": -2.5e1}\n"
        "}\n";
    JsonDocument doc;
    JsonError error;
    ASSERT_TRUE(doc.Parse(text, error)) << error.line << ": " << error.message;
    const JsonValue& root = doc.Root();
    ASSERT_TRUE(root.IsObject());
    ASSERT_EQ(root.members.size(), 3u);
    EXPECT_EQ(root.members[0].keyLine, 2);
    EXPECT_TRUE(root.members[0].value->integral);
    EXPECT_EQ(root.members[0].value->number, 1.0);
    const JsonValue& b = *root.Find("b")->value;
    EXPECT_EQ(b.line, 3);
    ASSERT_EQ(b.items.size(), 2u);
    EXPECT_EQ(b.items[1]->line, 4);
    // The surrogate pair d83d de00 is one code point, U+1F600, so it has to come out as the four
    // bytes F0 9F 98 80 and not as two encoded halves.
    EXPECT_EQ(b.items[1]->text, "x\n\xC3\xA9\xF0\x9F\x98\x80");
    const JsonValue& c = *root.Find("c")->value;
    EXPECT_EQ(c.Find("d")->value->type, JsonValue::Type::Null);
    EXPECT_EQ(c.Find("e")->value->number, -25.0);
    // The value is the whole number -25, yet the flag is false: it can't be worked out from number
    // afterwards.
    EXPECT_FALSE(c.Find("e")->value->integral);
    EXPECT_EQ(root.Find("missing"), nullptr);
}

struct SyntaxCase {
    const char* name;
    const char* text;
    int line;
    const char* message;  // a part of the message
};

void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class HeadlessJsonSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(HeadlessJsonSyntax, IsRefusedWithItsLine) {
    const SyntaxCase& c = GetParam();
    JsonDocument doc;
    JsonError error;
    ASSERT_FALSE(doc.Parse(c.text, error));
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeadlessJsonSyntax,
    ::testing::Values(SyntaxCase{"TrailingComma", "{\n\"a\": 1,\n}", 3, "field name"},
                      SyntaxCase{"MissingComma", "{\"a\": 1\n \"b\": 2}", 2, "expected ',' or '}'"},
                      SyntaxCase{"UnterminatedString", "{\n\"a\": \"abc", 2, "unterminated"},
                      SyntaxCase{"LineBreakInString", "[\"a\nb\"]", 1, "line break"},
                      SyntaxCase{"BadEscape", "[\"\\q\"]", 1, "escape"},
                      SyntaxCase{"LoneSurrogate", "[\"\\ud800x\"]", 1, "surrogate"},
                      SyntaxCase{"DuplicateKey", "{\"a\": 1,\n\n\"a\": 2}", 3, "twice"},
                      SyntaxCase{"LeadingZero", "[01]", 1, "expected ',' or ']'"},
                      SyntaxCase{"BareDot", "[1.]", 1, "malformed number"},
                      SyntaxCase{"HugeNumber", "[1e999]", 1, "out of range"},
                      SyntaxCase{"Comment", "{\n// no\n}", 2, "field name"},
                      SyntaxCase{"TrailingText", "{}\n{}", 2, "after the end"},
                      SyntaxCase{"Empty", "  \n", 2, "end of the document"},
                      SyntaxCase{
                          "TooDeep",
                          "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                          "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                          1, "nesting"},
                      SyntaxCase{"UnknownWord", "[nul]", 1, "unexpected character"}),
    [](const ::testing::TestParamInfo<SyntaxCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::headless
