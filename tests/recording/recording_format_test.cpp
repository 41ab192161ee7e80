// The recording's text: what the recorder writes, read back, and every kind
// of damage the reader must name by its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "recording/recording.h"
#include "tests/recording/hid_recorder_grammar.h"
#include "tests/recording/sample_identity.h"

namespace korvex::recording {
namespace {

using testing::SampleIdentity;

// Checks the recording's text from both sides, then the options that name its files. Reports and
// link headers are formatted into one string, judged by a separate hid-recorder grammar check and
// parsed back field by field, so writer and reader cannot drift together unnoticed. Damaged texts
// must fail with a line number and a telling phrase, and leave the caller's Recording alone. The
// command line is tested by parsing argument lists only; no recording is opened.
TEST(RecordingFormat, WrittenLinesReadBackAndPassTheHidRecorderGrammar) {
    struct Case {
        std::uint64_t micros;
        // True gives a "#O:" line, which other hid-recorder readers skip as a comment; false gives
        // an "E:" line.
        bool output;
        std::vector<std::uint8_t> bytes;
    };
    // Times must not fall from row to row, since the parser refuses a time that goes back. They
    // are written as six digits of seconds and six of microseconds: 999999 is 000000.999999,
    // 1000000 is 000001.000000, and the last row is 999999.999999.
    const std::vector<Case> cases = {
        {0, false, {0x01, 0x00, 0x80}},
        {999999, true, {0x01, 0x04, 0x12}},
        {1000000, false, {0x02, 0xFF}},  // the carry into the seconds
        {3600ull * 1000000 + 7, true, std::vector<std::uint8_t>(64, 0xA5)},
        {1000000ull * 999999 + 999999, false, {0x00}},  // the widest seconds field written
    };
    // A name or path with a line break must not start a line of its own.
    DeviceIdentity id = SampleIdentity();
    // Let through unchanged, this break would put an "E:" line of its own into the text, and the
    // path's would put an "R:" line there. The counts of links and reports below would then be
    // wrong, or the parse would fail.
    id.name = "Korvex\nE: 0.000000 1 ff";
    id.path = "/dev/hidraw4\r\nR: 0";
    std::string text = FormatLinkHeader(id, 1);
    for (const auto& c : cases)
        text += FormatReport(c.micros, c.output, c.bytes.data(), c.bytes.size());
    // A second header straight after the reports must close the first link and open another, even
    // though no report follows it.
    text += FormatLinkHeader(SampleIdentity(), 2);

    EXPECT_EQ(testing::HidRecorderFileFault(text), "") << text;
    Recording r;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(text, r, error)) << error.line << ": " << error.message;
    ASSERT_EQ(r.links.size(), 2u);
    EXPECT_EQ(r.links[0].identity.vendorId, 0x3A5E);
    EXPECT_EQ(r.links[0].identity.productId, 0xC17B);
    EXPECT_EQ(r.links[0].identity.bus, 3);
    EXPECT_EQ(r.links[0].identity.descriptor, SampleIdentity().descriptor);
    EXPECT_EQ(r.links[1].identity.phys, SampleIdentity().phys);
    // Stops the test here on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(r.links[0].reports.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.links[0].reports[i].micros, cases[i].micros);
        EXPECT_EQ(r.links[0].reports[i].output, cases[i].output);
        EXPECT_EQ(r.links[0].reports[i].bytes, cases[i].bytes);
    }
}

TEST(RecordingFormat, DamageIsNamedByItsLine) {
    const std::string head = "R: 2 06 00\nN: x\nI: 3 3a5e c17b\n";  // lines 1-3
    struct Case {
        const char* what;
        std::string text;
        // Counted from 1; 0 stands for a text without a single line.
        int line;
        // Only a part of the message, so the words around it may change freely.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"cut short", head + "E: 000000.008000 3 01 00", 4, "cut short"},
        {"descriptor short", "R: 3 06 00\nI: 3 1 2\n", 1, "the count says 3 bytes, the line has 2"},
        {"descriptor long", "R: 1 06 00\nI: 3 1 2\n", 1, "the line has more"},
        {"event first", "E: 000000.000000 1 01\n" + head, 1, "before the first R:"},
        {"output first", "#O: 000000.000000 1 01\n" + head, 1, "before the first R:"},
        {"bad byte", head + "E: 000000.000000 2 01 0g\n", 4, "byte 2 is not two hexadecimal"},
        {"one digit", head + "E: 000000.000000 2 01 0\n", 4, "byte 2 is not two hexadecimal"},
        {"time without micros", head + "E: 1.5 1 01\n", 4, "six digits"},
        {"time back", head + "E: 000001.000000 1 01\n#O: 000000.999999 1 01\n", 5, "goes back"},
        {"no identity", "R: 1 06\nN: x\n", 1, "no I: line"},
        {"no identity before next", "R: 1 06\nR: 1 06\nI: 3 1 2\n", 1, "no I: line"},
        {"short identity", "R: 1 06\nI: 3 3a5e\n", 2, "missing product id"},
        {"identity not hex", "R: 1 06\nI: 3 3a5e c17x\n", 2, "product id is not a hexadecimal"},
        {"empty report", head + "E: 000000.000000 0\n", 4, "0 bytes"},
        {"count not a number", head + "E: 000000.000000 x 01\n", 4, "byte count is not"},
        {"unknown kind", head + "X: 1\n", 4, "unknown line kind"},
        {"no colon", head + "hello\n", 4, "not a recording line"},
        {"nul", head + std::string("N: a\0b\n", 7), 4, "NUL"},
        {"nothing", "", 0, "no R: line"},
        {"only comments", "# hello\n\n", 2, "no R: line"},
        {"huge count", head + "E: 000000.000000 99999999999 01\n", 4, "byte count is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recording r;
        r.links.resize(1);  // must stay as it was
        RecordingError error;
        EXPECT_FALSE(ParseRecording(c.text, r, error));
        EXPECT_EQ(error.line, c.line) << error.message;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
        // A parser that emptied r before it failed would leave 0 links here.
        EXPECT_EQ(r.links.size(), 1u);
    }
}

TEST(RecordingFormat, HidRecorderFilesWithoutOurCommentsAreRead) {
    // What hid-recorder itself writes: a descriptor comment, D:, CRLF endings.
    const std::string text =
        "# Korvex Shifter\r\n# 0x06, 0x00, 0xff,\r\nD: 0\r\nR: 3 06 00 ff\r\nN: Korvex Shifter\r\n"
        "P: usb-1/input0\r\nI: 3 3a5e c17b\r\nD: 0\r\nE: 000000.004000 2 01 02\r\n";
    Recording r;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(text, r, error)) << error.line << ": " << error.message;
    ASSERT_EQ(r.links.size(), 1u);
    ASSERT_EQ(r.links[0].reports.size(), 1u);
    EXPECT_EQ(r.links[0].reports[0].micros, 4000u);
    // Comments, D: lines and the header all count, and each CRLF ends one line, not two: the only
    // E: is the ninth.
    EXPECT_EQ(r.links[0].reports[0].line, 9);
}

// The program's command line takes both options for the window and the
// terminal actions, and refuses what cannot work.
TEST(RecordingCommandLine, TakesBothOptionsAndRefusesWhatCannotWork) {
    struct Case {
        std::vector<std::string> args;
        // The error is a part of the expected message; when empty, the arguments must be accepted.
        std::string record, replay, error;
        bool simulate = false;
    };
    // The first argument stands for the program's name. An option is never taken as the FILE of
    // the one before it, so "--record --dump" lacks its file. Sharing a file is refused where one
    // option writes it; --restore and --replay both only read, so they may name the same one.
    const std::vector<Case> cases = {
        {{"p", "--dump", "--record", "a.rec"}, "a.rec", "", ""},
        {{"p", "--replay=b.rec", "--dump"}, "", "b.rec", "", true},
        {{"p", "--record", "a", "--replay", "b"}, "a", "b", "", true},
        {{"p", "--record"}, "", "", "--record needs a FILE"},
        {{"p", "--record", "--dump"}, "", "", "--record needs a FILE"},
        {{"p", "--record", "a", "--record", "b"}, "", "", "--record given twice"},
        {{"p", "--record", "a", "--replay", "a"}, "", "", "same file"},
        // The same file by another name: the run would write over what it reads.
        {{"p", "--record", "a.rec", "--replay", "./a.rec"}, "", "", "same file"},
        {{"p", "--save", "c.json", "--record", "./c.json"}, "", "", "--save and --record name"},
        {{"p", "--restore", "c.json", "--record", "c.json"}, "", "", "--restore and --record"},
        {{"p", "--save", "r.rec", "--replay", "r.rec"}, "", "", "--save and --replay name"},
        {{"p", "--bug-report", "b.txt", "--record", "x/../b.txt"}, "", "", "recording's file"},
        // "-" is standard output or input; "previous" the newest backup.
        {{"p", "--save", "-", "--record", "-"}, "-", "", ""},
        {{"p", "--restore", "previous", "--record", "previous"}, "previous", "", ""},
        {{"p", "--restore", "c.json", "--replay", "c.json"}, "", "c.json", "", true},
        {{"p", "--record", "a", "--headless", "--scenario", "s"}, "", "", "after --headless"},
        {{"p", "--replay", "a", "--headless", "--scenario", "s"}, "", "", "a scenario names"},
    };
    for (const auto& c : cases) {
        // Needs at least two arguments in each row.
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const cli::CommandLine cl = cli::ParseCommandLine(c.args);
        // A refused command line is judged by its message alone; its other fields are not looked
        // at.
        if (!c.error.empty()) {
            EXPECT_NE(cl.error.find(c.error), std::string::npos) << cl.error;
            continue;
        }
        EXPECT_EQ(cl.error, "");
        EXPECT_EQ(cl.record, c.record);
        EXPECT_EQ(cl.replay, c.replay);
        // No row passes an option for simulation, so --replay alone must turn it on, here and in
        // the request below.
        EXPECT_EQ(cl.simulate, c.simulate) << "only a simulated shifter replays";
        EXPECT_EQ(cl.request.simulate, c.simulate);
    }
}

}  // namespace
}  // namespace korvex::recording
