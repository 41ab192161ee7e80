// The headless command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/arguments.h"

namespace korvex::headless {
namespace {

// Hands argument lists to ParseHeadlessArgs and checks both outcomes: the fields filled in for a
// good line, and the reason given for a refused one. The good lines are written out in this test,
// and the bad ones form a table that runs as one named test per row.
TEST(HeadlessArguments, ReadsEveryOptionInBothSpellings) {
    HeadlessArgs args;
    std::string error;
    ASSERT_TRUE(ParseHeadlessArgs({"--scenario", "s.json", "--events=e.jsonl", "--snapshots",
                                   "shots", "--scale=1.5", "--fit-candidates", "12", "--verbose"},
                                  args, error))
        << error;
    EXPECT_EQ(args.scenario, "s.json");
    EXPECT_EQ(args.events, "e.jsonl");
    EXPECT_EQ(args.snapshots, "shots");
    EXPECT_EQ(args.scale, 1.5);
    EXPECT_EQ(args.fitCandidates, 12);
    EXPECT_TRUE(args.verbose);

    EXPECT_FALSE(args.skipSeq);

    // -skipseq, as for the window, in any position.
    for (const auto& line : std::vector<std::vector<std::string>>{
             {"-skipseq", "--scenario", "s"},
             {"--scenario", "s", "-skipseq"},
             {"--headless", "-skipseq", "--scenario=s", "-skipseq"}}) {
        // A fresh result for each line, or the flag set by one would hide its absence in the next.
        // The third line gives -skipseq twice and is accepted, unlike a repeated --scenario.
        HeadlessArgs skip;
        ASSERT_TRUE(ParseHeadlessArgs(line, skip, error)) << error;
        EXPECT_TRUE(skip.skipSeq);
        EXPECT_EQ(skip.scenario, "s");
    }

    HeadlessArgs defaults;
    ASSERT_TRUE(ParseHeadlessArgs({"--headless", "--scenario=x"}, defaults, error)) << error;
    EXPECT_EQ(defaults.scale, 1.0);
    // 0 means the option was not given. It cannot be confused with a given value, since
    // "--fit-candidates 0" is refused.
    EXPECT_EQ(defaults.fitCandidates, 0);
    EXPECT_TRUE(defaults.events.empty());
}

struct BadArgs {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    std::vector<std::string> args;
    // Any part of the expected message, as find looks for it.
    const char* message;
};

// GoogleTest finds this by the argument's namespace and prints the row's name for the parameter.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class HeadlessBadArguments : public ::testing::TestWithParam<BadArgs> {};

TEST_P(HeadlessBadArguments, AreRefusedWithAReason) {
    HeadlessArgs args;
    std::string error;
    EXPECT_FALSE(ParseHeadlessArgs(GetParam().args, args, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Some rows guard against lenient number reading: "5x" must not pass as 5, and "nan" needs its own
// row because comparing it with either end of a range is false. A near miss such as --event must
// name the likely option. The lambda at the end turns the row's name into the test's.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessBadArguments,
    ::testing::Values(
        BadArgs{"NoScenario", {"--verbose"}, "--scenario FILE is required"},
        BadArgs{"MissingValue", {"--scenario"}, "--scenario needs a FILE"},
        BadArgs{"EmptyValue", {"--scenario="}, "--scenario needs a FILE"},
        BadArgs{"Unknown", {"--scenario", "s", "--fast"}, "unknown option \"--fast\""},
        BadArgs{"Repeated", {"--scenario", "a", "--scenario", "b"}, "given twice"},
        BadArgs{"ScaleNotANumber", {"--scenario", "s", "--scale", "big"}, "--scale"},
        BadArgs{"ScaleTooSmall", {"--scenario", "s", "--scale", "0.1"}, "--scale"},
        BadArgs{"ScaleNaN", {"--scenario", "s", "--scale", "nan"}, "--scale"},
        BadArgs{"CandidatesZero", {"--scenario", "s", "--fit-candidates", "0"}, "--fit-candidates"},
        BadArgs{
            "CandidatesTrailing", {"--scenario", "s", "--fit-candidates=5x"}, "--fit-candidates"},
        BadArgs{"VerboseWithValue", {"--scenario", "s", "--verbose=1"}, "--verbose takes no value"},
        BadArgs{"SkipSeqInCapitals", {"--scenario", "s", "-SKIPSEQ"}, "unknown option"},
        BadArgs{"SkipSeqWithTwoDashes",
                {"--scenario", "s", "--skipseq"},
                "unknown option \"--skipseq\"; did you mean -skipseq?"},
        BadArgs{"Typo", {"--scenario", "s", "--event", "e"}, "did you mean --events?"},
        BadArgs{"Operand", {"--scenario", "s", "extra"}, "unexpected argument \"extra\""},
        BadArgs{"AfterDoubleDash", {"--", "--scenario", "s"}, "after \"--\""},
        // A --scale before --headless comes first and counts as given.
        BadArgs{"ScaleBeforeAndAfter",
                {"--scale=1.5", "--scenario", "s", "--scale", "2"},
                "--scale given twice"}),
    [](const ::testing::TestParamInfo<BadArgs>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::headless
