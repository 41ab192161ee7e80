// Event log lines must stay valid JSON whatever a diagnostic line holds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "headless/event_log.h"
#include "platform/text_escape.h"

namespace korvex::headless {
namespace {

// Checks the JSON escaper, the event line builder and the terminal escaper against exact strings.
// Each row of the first table goes through JsonEscape alone and then, unescaped, through an
// EventLine that a separate JSON parser has to accept. The terminal test uses the same row type
// with looser rules: quotes and backslashes pass unchanged and a final newline survives. The last
// test fixes the layout of hex reports and of an object nested in a line.
struct EscapeCase {
    const char* name;
    std::string in;
    std::string out;
};

// googletest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the struct's raw contents.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class HeadlessJsonEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HeadlessJsonEscape, EscapesAndSurvivesAParser) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(JsonEscape(c.in), c.out);
    // The raw input goes in, so Str has to do the escaping itself for the line to parse.
    const std::string line = EventLine(5).Str("debug", c.in).Finish();
    ASSERT_EQ(line.back(), '\n');
    const auto parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["t"], 5);
    EXPECT_TRUE(parsed["debug"].is_string());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HeadlessJsonEscape,
    ::testing::Values(EscapeCase{"Plain", "DetectDevice...", "DetectDevice..."},
                      EscapeCase{"TrailingNewline", "g=9, m_gain=9999\n", "g=9, m_gain=9999\\n"},
                      EscapeCase{"QuoteAndBackslash", "a\"b\\c", "a\\\"b\\\\c"},
                      EscapeCase{"ControlBytes", std::string("\x01\x1f\x7f\t\r", 5),
                                 "\\u0001\\u001f\\u007f\\t\\r"},
                      EscapeCase{"Nul", std::string("a\0b", 3), "a\\u0000b"},
                      EscapeCase{"ValidUtf8Kept", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
                      EscapeCase{"StrayContinuationByte", "\x80x", "\\u0080x"},
                      EscapeCase{"TruncatedSequence", "\xE2\x82", "\\u00e2\\u0082"},
                      EscapeCase{"OverlongForm", "\xC0\xAF", "\\u00c0\\u00af"},
                      EscapeCase{"EncodedSurrogate", "\xED\xA0\x80", "\\u00ed\\u00a0\\u0080"}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return std::string(p.param.name); });

// Messages to the terminal: the same escaping, quotes kept for reading, the
// line's own end kept.
TEST(TerminalText, EscapesControlBytesAndInvalidUtf8AndKeepsTheLineEnd) {
    const EscapeCase cases[] = {
        {"Plain", "s.json:4: unknown field \"speed\"", "s.json:4: unknown field \"speed\""},
        {"Escape", "a\x1b[2Jb", "a\\u001b[2Jb"},
        {"NewlineInside", "a\nb\n", "a\\nb\n"},
        {"CarriageReturn", "100%\rdone", "100%\\rdone"},
        {"Backslash", "C:\\x", "C:\\x"},
        {"InvalidUtf8", "na\xFFme\xC3\xA9", "na\\u00ffme\xC3\xA9"},
        {"Empty", "", ""},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(PrintableText(c.in), c.out) << c.name;
}

TEST(HeadlessEventLog, WritesHexReportsAndNestedObjects) {
    const std::array<std::uint8_t, 5> report{0x01, 0x04, 0x00, 0x81, 0xAB};
    EXPECT_EQ(HexBytes(report), "01 04 00 81 AB");
    EXPECT_EQ(HexBytes({}), "");

    const std::array<int, 2> seq{168, 72};
    // 2^32 + 7 is 4294967303; a time cut to 32 bits would print 7.
    const std::string line =
        EventLine(4294967296ULL + 7)
            .Raw("stored", JsonObject().Ints("sequential", seq).Int("h8_gain", 9).Finish())
            .Bool("enabled", false)
            .Finish();
    EXPECT_EQ(line,
              "{\"t\":4294967303,\"stored\":{\"sequential\":[168,72],\"h8_gain\":9},"
              "\"enabled\":false}\n");
}

}  // namespace
}  // namespace korvex::headless
