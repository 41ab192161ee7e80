// Whether two names the user gave lead to one file: what keeps a run from
// writing its event log over the scenario it reads. Windows has no inode
// numbers (stat's st_ino is 0 there), so an identity by inode took any two
// files on one drive for the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/same_file.h"
#include "support/temp_folder.h"

namespace korvex::testing {
namespace {

namespace fs = std::filesystem;

struct SameFileCase {
    const char* name;
    const char* a;  // under the test's folder; "" is no name at all
    const char* b;
    bool same;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SameFileNames : public ::testing::TestWithParam<SameFileCase> {
protected:
    SameFileNames() {
        std::ofstream(folder / "scenario.json") << "{}";
        std::ofstream(folder / "events.jsonl") << "{}";
        fs::create_directory(folder / "sub");
    }
    std::string Named(const char* leaf) const {
        return *leaf ? (folder.Path().string() + "/" + leaf) : std::string();
    }
    TempFolder folder;
};

TEST_P(SameFileNames, AreOneFileOnlyWhenTheyLeadToOne) {
    const SameFileCase& c = GetParam();
    EXPECT_EQ(SameFile(Named(c.a), Named(c.b)), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(SameFile(Named(c.b), Named(c.a)), c.same) << c.b << " and " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFileNames,
    ::testing::Values(SameFileCase{"TwoExistingFiles", "scenario.json", "events.jsonl", false},
                      SameFileCase{"OneFileTwoSpellings", "scenario.json", "sub/../scenario.json",
                                   true},
                      SameFileCase{"DotInTheName", "scenario.json", "./scenario.json", true},
                      SameFileCase{"ExistingAndNew", "scenario.json", "new.jsonl", false},
                      SameFileCase{"OneNewFileTwoSpellings", "new.jsonl", "sub/../new.jsonl", true},
                      SameFileCase{"TwoNewFiles", "new.jsonl", "other.jsonl", false},
                      SameFileCase{"NoName", "", "scenario.json", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SameFileLinks, AHardLinkIsTheFileItLinks) {
    TempFolder folder;
    std::ofstream(folder / "scenario.json") << "{}";
    std::error_code ec;
    fs::create_hard_link(folder / "scenario.json", folder / "linked.json", ec);
    if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
    EXPECT_TRUE(SameFile((folder / "scenario.json").string(), (folder / "linked.json").string()));
}

// Standard input or output checked against a named file: the descriptor's
// file is the one the name leads to, not merely one on the same drive.
TEST(SameFileAsDescriptor, IsTheNamedFileOnly) {
    TempFolder folder;
    std::ofstream(folder / "recording.rec") << "# a recording\n";
    std::ofstream(folder / "other.rec") << "# another\n";
    fs::create_directory(folder / "sub");
    std::FILE* open = std::fopen((folder / "recording.rec").string().c_str(), "rb");
    ASSERT_NE(open, nullptr);
    const int fd = fileno(open);
    EXPECT_TRUE(SameFileAsDescriptor(fd, (folder / "recording.rec").string()));
    EXPECT_TRUE(SameFileAsDescriptor(fd, (folder / "sub" / ".." / "recording.rec").string()));
    EXPECT_FALSE(SameFileAsDescriptor(fd, (folder / "other.rec").string()));
    EXPECT_FALSE(SameFileAsDescriptor(fd, (folder / "missing.rec").string()));
    EXPECT_FALSE(SameFileAsDescriptor(fd, ""));
    std::fclose(open);
}

}  // namespace
}  // namespace korvex::testing
