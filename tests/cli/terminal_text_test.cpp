// What the terminal actions print of names from the command line, files and
// devices: their control characters are written escaped, never as such, so
// a file name or a backup's time cannot move the cursor, retitle the
// terminal or hide a line.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "cli_fixture.h"

namespace korvex::cli::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEscape = "\x1b]0;owned\x07\x1b[2J";
constexpr const char* kEscaped = "\\u001b]0;owned\\u0007\\u001b[2J";

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n') || u == 0x7F;
    });
}

class TerminalActions : public CliFixture {};

TEST_F(TerminalActions, NamesFromOutsideAreWrittenEscaped) {
    Add();
    struct Case {
        const char* what;
        std::function<std::vector<std::string>()> args;
        int status;
        bool toOut;  // else standard error
    };
    const Case cases[] = {
#if !defined(_WIN32)  // Windows allows no control character in a file's name
        {"a saved file's name",
         [&] {
             return std::vector<std::string>{"--save", File(kEscape)};
         },
         0, true},
#endif
        {"a file that is not there",
         [&] {
             return std::vector<std::string>{"--restore", File("none") + kEscape};
         },
         2, false},
        {"a backup's time",
         [&] {
             // A restore keeps a backup; its time is then edited in its file.
             EXPECT_EQ(Run({"--save", File("cal.json")}), 0) << err.str();
             std::string text = Read(File("cal.json"));
             const auto at = text.find("\"boundary_1_3\": 150");
             EXPECT_NE(at, std::string::npos);
             text.replace(at, 19, "\"boundary_1_3\": 160");
             Write(File("cal.json"), text);
             EXPECT_EQ(Run({"--restore", File("cal.json")}), 0) << err.str();
             for (const auto& e : fs::recursive_directory_iterator(dir + "/data")) {
                 if (!e.is_regular_file()) continue;
                 std::string backup = Read(e.path().string());
                 const auto time = backup.find("\"saved_at\": \"");
                 EXPECT_NE(time, std::string::npos) << backup;
                 const auto end = backup.find('"', time + 13);
                 backup.replace(time + 13, end - time - 13, "\\u001b]0;owned\\u0007\\u001b[2J");
                 Write(e.path().string(), backup);
             }
             return std::vector<std::string>{"--backups"};
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto args = c.args();
        EXPECT_EQ(Run(args), c.status) << err.str();
        const std::string said = c.toOut ? out.str() : err.str();
        EXPECT_NE(said.find(kEscaped), std::string::npos) << said;
        EXPECT_FALSE(HasControl(out.str())) << out.str();
        EXPECT_FALSE(HasControl(err.str())) << err.str();
    }
}

}  // namespace
}  // namespace korvex::cli::testing
