// A recording file read from disk: read in blocks and parsed line by line as
// it comes, so lines cut by a block's end, reports longer than a record holds
// and faults far into the file must come out as the whole text parsed at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "tests/support/temp_folder.h"

namespace korvex::recording {
namespace {

// About 240 KB: every 64 KiB block ends inside some line. Reports of 12
// bytes (held in the record) and every 7th of 20 (a block of its own), one
// in capitals, CRLF on some lines.
std::string LongRecording() {
    std::string text = "# korvex-tool recording, link 1\nR: 2 06 00\nN: x\nI: 3 3a5e c17b\n";
    for (int i = 0; i < 4000; ++i) {
        const int n = i % 7 == 0 ? 20 : 12;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(i * 31 + k);
        std::string line = FormatReport(static_cast<std::uint64_t>(i) * 8000, i % 5 == 0,
                                        bytes.data(), bytes.size());
        if (i == 1234) line = "E: 000009.872000 3 AB cD ef\n";
        if (i % 11 == 0) {  // its '\n' made "\r\n" (an insert before it: GCC 12's -Wrestrict)
            line.pop_back();
            line += "\r\n";
        }
        text += line;
    }
    return text;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(RecordingLoad, AFileReadInBlocksIsTheTextParsedWhole) {
    testing::TempFolder temp;
    const std::string text = LongRecording();
    ASSERT_GT(text.size(), 3u * 65536);
    Recording whole;
    RecordingError parseError;
    ASSERT_TRUE(ParseRecording(text, whole, parseError)) << parseError.message;
    // Each shift moves every block's end to another place in its line.
    for (const std::size_t shift : {0, 1, 17, 40}) {
        SCOPED_TRACE(shift);
        const std::string shifted = std::string(shift, '\n') + text;
        Write(temp / "r.rec", shifted);
        Recording loaded;
        std::string error;
        ASSERT_TRUE(LoadRecording((temp / "r.rec").string(), loaded, error)) << error;
        ASSERT_EQ(loaded.links.size(), 1u);
        const auto& got = loaded.links[0].reports;
        const auto& want = whole.links[0].reports;
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].bytes, want[i].bytes) << "report " << i;
            ASSERT_EQ(got[i].micros, want[i].micros) << "report " << i;
            ASSERT_EQ(got[i].output, want[i].output) << "report " << i;
            ASSERT_EQ(got[i].line, want[i].line + static_cast<int>(shift)) << "report " << i;
        }
    }
    EXPECT_EQ(whole.links[0].reports[1234].bytes, (std::vector<std::uint8_t>{0xAB, 0xCD, 0xEF}));
    // A copy holds its own bytes, long reports too: the original goes first.
    auto copy = std::make_unique<Recording>(whole);
    const Recording kept = *copy;
    copy.reset();
    EXPECT_EQ(kept.links[0].reports[7].bytes.size(), 20u);
    EXPECT_EQ(kept.links[0].reports[7].bytes, whole.links[0].reports[7].bytes);
}

TEST(RecordingLoad, AFaultFarIntoTheFileIsNamedByItsLine) {
    testing::TempFolder temp;
    const std::string text = LongRecording();
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // Each fault on a line added after the long recording's last.
    struct Case {
        const char* what;
        const char* added;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"last line cut short", "E: 000099.000000 1 0", "cut short"},
        {"bad byte", "E: 000099.000000 2 01 0g\n", "byte 2 is not two"},
        {"three digits", "E: 000099.000000 2 01 012\n", "byte 2 is not two"},
        {"two spaces", "E: 000099.000000 2 01  02\n", "missing byte"},
        {"too few bytes", "E: 000099.000000 3 01 02\n", "the line has 2"},
        {"time back", "E: 000000.000001 1 01\n", "goes back"},
        {"a second link without identity", "R: 1 06\n", "no I: line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (temp / "r.rec").string();
        Write(path, text + c.added);
        Recording r;
        std::string error;
        ASSERT_FALSE(LoadRecording(path, r, error));
        EXPECT_EQ(error.rfind(path + ":" + std::to_string(lines + 1) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(r.links.empty());
    }
}

}  // namespace
}  // namespace korvex::recording
