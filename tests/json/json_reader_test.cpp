// The program's one JSON reader: where each value stands, and every syntax
// fault as a kind and a place, which the calibration file and the scenarios
// word for their own users.
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ends_within.h"

namespace korvex::json {
namespace {

TEST(JsonReader, RecordsTheLineAndColumnOfEveryValue) {
    const std::string text =
        "{\n"
        "  \"a\": 12,\n"
        "  \"b\": [true, \"\\u00e9\xC3\xA9\"],\n"
        "\t\"c\": {\"d\": null, \"e\": -2.5e1}}";
    Document doc;
    Fault fault;
    ASSERT_TRUE(doc.Parse(text, Limits{}, fault)) << static_cast<int>(fault.kind);
    const Value& root = doc.Root();
    EXPECT_EQ(root.line, 1);
    EXPECT_EQ(root.column, 1);
    const Value& a = *root.Find("a")->value;
    EXPECT_EQ(root.Find("a")->keyLine, 2);
    EXPECT_EQ(a.line, 2);
    EXPECT_EQ(a.column, 8);
    EXPECT_EQ(a.text, "12");
    EXPECT_TRUE(a.integral);
    const Value& b = *root.Find("b")->value;
    EXPECT_EQ(b.items[1]->column, 15);
    EXPECT_EQ(b.items[1]->text, "\xC3\xA9\xC3\xA9");
    const Value& c = *root.Find("c")->value;
    EXPECT_EQ(c.line, 4);
    EXPECT_EQ(c.column, 7);
    EXPECT_EQ(c.Find("e")->value->number, -25.0);
    // The flag follows how the number is written and not its value: -2.5e1 is worth a whole -25
    // and is still not integral.
    EXPECT_FALSE(c.Find("e")->value->integral);
}

struct FaultCase {
    const char* name;
    std::string text;
    Fault::Kind kind;
    int line;
    int column;
    bool atEnd;
    char found;  // when not at the end
    std::string subject;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class JsonFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(JsonFaults, AreReportedWithTheirPlace) {
    const FaultCase& c = GetParam();
    Document doc;
    Fault fault;
    ASSERT_FALSE(doc.Parse(c.text, Limits{4}, fault));
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_EQ(fault.atEnd, c.atEnd);
    // At the end of the text there is no offending character, so the 0 in those rows is a filler
    // and is not compared.
    if (!c.atEnd) {
        EXPECT_EQ(fault.found, c.found);
    }
    EXPECT_EQ(fault.subject, c.subject);
}

using K = Fault::Kind;
INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonFaults,
    ::testing::Values(
        FaultCase{"Empty", " \n ", K::NoValue, 2, 2, true, 0, ""},
        FaultCase{"UnknownWord", "[nul]", K::NoValue, 1, 2, false, 'n', ""},
        FaultCase{"TextAfterEnd", "{}\n {}", K::TextAfterEnd, 2, 2, false, '{', ""},
        FaultCase{"FiveDeepOfFour", "[[[[[1]]]]]", K::TooDeep, 1, 6, false, '1', ""},
        FaultCase{"TrailingComma", "{\"a\": 1,\n}", K::NoKey, 2, 1, false, '}', ""},
        FaultCase{"DuplicateKeyAtTheSecond", "{\"ab\": 1,\n  \"ab\": 2}", K::DuplicateKey, 2, 3,
                  false, '"', "ab"},
        FaultCase{"NoColon", "{\"a\" 1}", K::NoColon, 1, 6, false, '1', "a"},
        FaultCase{"NoCommaInObject", "{\"a\": 1 \"b\"}", K::NoCommaOrBrace, 1, 9, false, '"', ""},
        FaultCase{"NoCommaInList", "[1 2]", K::NoCommaOrBracket, 1, 4, false, '2', ""},
        FaultCase{"UnendedString", "[\"abc", K::UnendedString, 1, 6, true, 0, ""},
        FaultCase{"LineBreakInString", "[\"a\nb\"]", K::ControlInString, 1, 4, false, '\n', ""},
        FaultCase{"NotUtf8", "[\"a\xFF\"]", K::NotUtf8, 1, 4, false, '\xFF', ""},
        FaultCase{"OverlongUtf8", "[\"\xC0\xAF\"]", K::NotUtf8, 1, 3, false, '\xC0', ""},
        FaultCase{"EncodedSurrogate", "[\"\xED\xA0\x80\"]", K::NotUtf8, 1, 3, false, '\xED', ""},
        FaultCase{"UnknownEscape", "[\"\\q\"]", K::UnknownEscape, 1, 4, false, 'q', ""},
        FaultCase{"BackslashAtEnd", "[\"\\", K::UnknownEscape, 1, 4, true, 0, ""},
        FaultCase{"HexCutShort", "[\"\\u1", K::ShortHex, 1, 6, true, 0, ""},
        FaultCase{"HexCutAtALetter", "[\"\\uZ", K::ShortHex, 1, 5, false, 'Z', ""},
        FaultCase{"BadHexDigit", "[\"\\u12G4\"]", K::BadHex, 1, 7, false, 'G', ""},
        FaultCase{"FirstHalfAlone", "[\"\\ud800x\"]", K::NoSecondHalf, 1, 9, false, 'x', ""},
        FaultCase{"FirstHalfTwice", "[\"\\ud800\\ud800\"]", K::BadSecondHalf, 1, 15, false, '"',
                  ""},
        FaultCase{"SecondHalfAlone", "[\"\\udc00\"]", K::LoneSecondHalf, 1, 9, false, '"', ""},
        FaultCase{"BareDot", "[1.]", K::NoDigit, 1, 4, false, ']', ""},
        FaultCase{"LoneMinus", "[-]", K::NoDigit, 1, 3, false, ']', ""},
        FaultCase{"HugeExponent", "{\"a\":\n  -1e999}", K::OutOfRange, 2, 3, false, '-', "-1e999"},
        // A whole number too large even for a double is refused, not made
        // infinite or wrapped.
        FaultCase{"HugeWholeNumber", std::string("[").append(400, '9').append("]"), K::OutOfRange,
                  1, 2, false, '9', std::string(400, '9')}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

TEST(JsonReader, KeepsBytesThatAreNotUtf8OnlyWhenTold) {
    // In UTF-8 the byte C3 announces a second byte, and here the closing quote comes next. A
    // lenient reader that skipped ahead by the announced length would swallow the quote and miss
    // the end of the string.
    const std::string text = "[\"a\xFF\xC3\"]";
    Document doc;
    Fault fault;
    EXPECT_FALSE(doc.Parse(text, Limits{}, fault));
    EXPECT_EQ(fault.kind, Fault::Kind::NotUtf8);
    // The same document and fault are used again after the failed parse, so Parse has to start
    // afresh whatever the last call left in them.
    ASSERT_TRUE(doc.Parse(text, Limits{.requireUtf8 = false}, fault));
    EXPECT_EQ(doc.Root().items[0]->text, "a\xFF\xC3");
}

// The number inside is not a level of its own: four brackets around the 1 pass a limit of 4, and a
// fifth is one too many.
TEST(JsonReader, NestsExactlyToItsLimit) {
    Document doc;
    Fault fault;
    EXPECT_TRUE(doc.Parse("[[[[1]]]]", Limits{4}, fault));
    EXPECT_FALSE(doc.Parse("[[[[[1]]]]]", Limits{4}, fault));
    EXPECT_EQ(fault.kind, Fault::Kind::TooDeep);
}

// The digits of a number end where the digits or the text end. Each text is
// read in a child first: a digit test that took any byte would run past the
// end for ever.
TEST(JsonReader, ReadsTheDigitsOfANumberUpToTheirEnd) {
    struct Case {
        const char* text;
        double number;
    };
    for (const Case& c : {Case{"12", 12}, Case{"-0.5", -0.5}, Case{"3e2", 300}, Case{"[4, 56]", 56},
                          Case{"{\"a\": 7}", 7}}) {
        SCOPED_TRACE(c.text);
        // What the child parses is lost with it, so the text is read again below. The ASSERT ends
        // the test before that if the child did not finish in five seconds, which keeps the whole
        // run from hanging.
        ASSERT_TRUE(::korvex::testing::EndsWithin(std::chrono::seconds(5), [&c] {
            Document doc;
            Fault fault;
            doc.Parse(c.text, Limits{}, fault);
        }));
        Document doc;
        Fault fault;
        ASSERT_TRUE(doc.Parse(c.text, Limits{}, fault)) << static_cast<int>(fault.kind);
        const Value& root = doc.Root();
        // Picks the number to compare: the root itself, the last item of a list (56 in [4, 56]) or
        // the value of "a". An object gets as far as Find because its items are empty.
        const Value& last = root.type == Value::Type::Number ? root
                            : !root.items.empty()            ? *root.items.back()
                                                             : *root.Find("a")->value;
        EXPECT_EQ(last.number, c.number);
    }
}

}  // namespace
}  // namespace korvex::json
