// Safe writes on Windows: an existing file replaced keeps its attributes, a
// file another program has open for writing is refused and left whole, a
// device is never replaced, and no temporary file stays behind, whether the
// write worked or failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/safe_write.h"
#include "platform/windows_api_win32.h"
#include "support/temp_folder.h"

namespace korvex::cli {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WindowsSafeWrite : public ::testing::Test {
protected:
    WindowsSafeWrite() { std::ofstream(Target(), std::ios::binary) << "old\n"; }
    fs::path Target() const { return folder / "cal.json"; }
    // Whatever the write left in the folder besides the target.
    std::string Others() const {
        std::string names;
        for (const auto& e : fs::directory_iterator(folder.Path())) {
            if (e.path() != Target()) names += e.path().filename().string() + " ";
        }
        return names;
    }
    korvex::testing::TempFolder folder;
};

TEST_F(WindowsSafeWrite, ReplacingKeepsTheFilesAttributes) {
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(Target().c_str(), kept));
    const WriteResult r = WriteFileSafely(Target().string(), "new\n");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(Read(Target()), "new\n");
    EXPECT_EQ(GetFileAttributesW(Target().c_str()) & kept, kept);
    EXPECT_EQ(Others(), "");
}

TEST_F(WindowsSafeWrite, AFileOpenForWritingElsewhereIsRefusedAndLeftWhole) {
    // As a recording being written holds it: others may read, none write.
    HANDLE writer = CreateFileW(Target().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const WriteResult r = WriteFileSafely(Target().string(), "new\n");
    CloseHandle(writer);
    EXPECT_EQ(r.kind, WriteResult::Kind::Refused) << r.message;
    EXPECT_NE(r.message.find("being written by another program"), std::string::npos) << r.message;
    EXPECT_EQ(Read(Target()), "old\n");
    EXPECT_EQ(Others(), "");
}

TEST_F(WindowsSafeWrite, AFailedReplaceLeavesTheOldFileAndNoTemporaryOne) {
    // Another program reads it and lets no one delete or rename it meanwhile.
    HANDLE reader = CreateFileW(Target().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const WriteResult r = WriteFileSafely(Target().string(), "new\n");
    CloseHandle(reader);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(Read(Target()), "old\n");
    // None of the program's own (wine's ReplaceFileW leaves one of its own
    // there, "rf*.tmp", which Windows does not).
    EXPECT_EQ(Others().find(".korvex-"), std::string::npos) << Others();
}

TEST_F(WindowsSafeWrite, AReadOnlyFileIsRefusedUnlessForcedAndStaysReadOnly) {
    ASSERT_TRUE(SetFileAttributesW(Target().c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult refused = WriteFileSafely(Target().string(), "new\n");
    EXPECT_EQ(refused.kind, WriteResult::Kind::Refused) << refused.message;
    EXPECT_NE(refused.message.find("read-only"), std::string::npos) << refused.message;
    EXPECT_EQ(Read(Target()), "old\n");

    const WriteResult forced = WriteFileSafely(Target().string(), "new\n", true);
    EXPECT_TRUE(forced.Ok()) << forced.message;
    EXPECT_EQ(Read(Target()), "new\n");
    EXPECT_TRUE(GetFileAttributesW(Target().c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Target().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Others(), "");
}

TEST(WindowsSafeWriteTargets, DevicesAndFoldersAreNeverReplaced) {
    korvex::testing::TempFolder folder;
    for (const std::string& target : {std::string("NUL"), std::string("COM1"),
                                      folder.Path().string(), folder.Path().string() + "\\"}) {
        const WriteResult r = WriteFileSafely(target, "new\n");
        EXPECT_EQ(r.kind, WriteResult::Kind::Refused) << target << ": " << r.message;
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(WindowsSafeWriteTargets, ANewFileIsWrittenWithANonAsciiName) {
    korvex::testing::TempFolder folder;
    const std::string name = folder.Path().string() + "\\\xc3\xbcnicode-\xe2\x82\xac.json";
    const WriteResult r = WriteFileSafely(name, "new\n");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(Read(folder.Path() / fs::path(u8"\u00fcnicode-\u20ac.json")), "new\n");
}

}  // namespace
}  // namespace korvex::cli
