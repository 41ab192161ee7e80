// Names beyond ASCII in the backups' folder: every name is UTF-8 inside the
// program, whatever the system's narrow code page is (Windows's ANSI one),
// so the folder is made under the name given and every message names it as
// it is ("C:\Users\Jörg\..." on a UTF-8 console).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli_fixture.h"
#include "platform/utf8_path.h"

namespace korvex::cli::testing {
namespace {

constexpr char kFolder[] = "J\xC3\xB6rg \xE2\x82\xAC";  // "Jörg €"

class PathsBeyondAscii : public CliFixture {
protected:
    PathsBeyondAscii() { dataFolder = kFolder; }
};

TEST_F(PathsBeyondAscii, TheBackupsFolderIsMadeAndNamedAsGiven) {
    Add();
    ASSERT_EQ(Run({"--save", File("values.json")}), 0) << err.str();
    const struct Step {
        std::vector<std::string> args;
        int status;
        bool toErr;  // the folder is named on standard error, else output
    } steps[] = {
        {{"--restore", "previous"}, 2, true},            // "no backup of the shifter ... in FOLDER"
        {{"--restore", File("values.json")}, 0, false},  // "... are kept in FILE"
        {{"--backups"}, 0, false},                       // "Backups of the shifter ... in FOLDER"
        {{"--restore", "previous"}, 0, false},           // "Restored FILE to the shifter ..."
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args.front() + " " + step.args.back());
        EXPECT_EQ(Run(step.args), step.status) << err.str();
        const std::string said = step.toErr ? err.str() : out.str();
        EXPECT_NE(said.find(kFolder), std::string::npos) << said;
    }
    // On disk under the name given, not under its bytes read in another
    // code page.
    const std::filesystem::path shifter =
        PathFromUtf8(dir + "/" + kFolder) / "korvex-tool" / "backups" / "729K117B000123";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_directory(shifter, error));
    EXPECT_FALSE(std::filesystem::is_empty(shifter, error));
}

}  // namespace
}  // namespace korvex::cli::testing
