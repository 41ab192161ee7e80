// Backups of what the shifter held, kept before a restore overwrites it:
// where they go, that a backup which cannot be written stops the write,
// --restore previous as the way back, --backups, and how the folder is kept.
#include "cli/backups.h"

#include <algorithm>
#include <filesystem>

#include "cli/calibration_file.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"

namespace korvex::cli::testing {
namespace {

namespace fs = std::filesystem;

bool IsStoreReport(const sim::ReceivedReport& r) {
    return r.bytes.size() > 1 &&
           (r.bytes[1] == contract::cls::kRegisterWrite || r.bytes[1] == contract::cls::kCommit);
}

class Backups : public CliFixture {
protected:
    fs::path Folder() const { return fs::path(dir) / "data" / "korvex-tool" / "backups"; }
    // Paths as printed and as listed may mix '/' and '\\' on Windows.
    static std::string Slashed(std::string text) {
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(Folder(), ec)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // A file of the shifter's values with one H8 value changed.
    void WriteChanged(const std::string& name, int boundary13) {
        ASSERT_EQ(Run({"--save", File(name)}), 0) << err.str();
        std::string text = Read(File(name));
        const auto at = text.find("\"boundary_1_3\": ");
        ASSERT_NE(at, std::string::npos);
        const auto end = text.find_first_of(",\n", at);
        text.replace(at, end - at, "\"boundary_1_3\": " + std::to_string(boundary13));
        Write(File(name), text);
    }
};

TEST_F(Backups, RestoreKeepsTheOldValuesAndPreviousBringsThemBack) {
    auto shifter = Add();
    const auto before = shifter->Stored();
    WriteChanged("new.json", 160);

    ASSERT_EQ(Run({"--restore", File("new.json")}), 0) << err.str();
    EXPECT_EQ(shifter->Stored().h8[2], 160);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(Files()[0].parent_path().filename(), "729K117B000123");  // its serial
    EXPECT_NE(Slashed(out.str()).find(Slashed(Files()[0].string())), std::string::npos)
        << out.str();
#if !defined(_WIN32)  // there the user's application data folder is private
    EXPECT_EQ((fs::status(Files()[0]).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
#endif

    // --backups names it and what taking it would change.
    ASSERT_EQ(Run({"--backups"}), 0) << err.str();
    EXPECT_NE(out.str().find(Files()[0].filename().string()), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("would change h8.boundary_1_3 160 -> 150"), std::string::npos)
        << out.str();

    // The way back: the values from before the last write, read back exactly.
    ASSERT_EQ(Run({"--restore", "previous"}), 0) << err.str();
    const auto after = shifter->Stored();
    EXPECT_EQ(after.h8, before.h8);
    EXPECT_EQ(after.sequential, before.sequential);
    EXPECT_EQ(after.h8Gain, before.h8Gain);
    EXPECT_EQ(after.sequentialGain, before.sequentialGain);
    // That restore kept the values it overwrote (160) as the newest backup.
    ASSERT_EQ(Files().size(), 2u);
    ASSERT_EQ(Run({"--backups"}), 0);
    EXPECT_NE(out.str().find("would change h8.boundary_1_3 150 -> 160"), std::string::npos)
        << out.str();
}

TEST_F(Backups, IdenticalValuesAreNotKeptTwice) {
    Add();
    WriteChanged("new.json", 160);
    ASSERT_EQ(Run({"--restore", File("new.json")}), 0) << err.str();  // keeps 150
    ASSERT_EQ(Run({"--restore", File("new.json")}), 0) << err.str();  // keeps 160
    ASSERT_EQ(Run({"--restore", File("new.json")}), 0) << err.str();  // 160 again: not kept
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_NE(out.str().find("unchanged since that backup"), std::string::npos) << out.str();
}

TEST_F(Backups, ABackupThatCannotBeWrittenStopsTheWrite) {
    auto shifter = Add();
    WriteChanged("new.json", 160);
    // The data folder's place is taken by a file: no folder can be made.
    Write(dir + "/data", "in the way");
    const auto before = shifter->Stored();
    std::size_t stores = 0;
    for (const auto& r : shifter->Received()) stores += IsStoreReport(r);

    EXPECT_EQ(Run({"--restore", File("new.json")}), 1);
    EXPECT_NE(err.str().find("cannot keep a backup of what the shifter holds now"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
    std::size_t storesAfter = 0;
    for (const auto& r : shifter->Received()) storesAfter += IsStoreReport(r);
    EXPECT_EQ(storesAfter, stores);
    EXPECT_EQ(shifter->Stored().h8, before.h8);
    EXPECT_FALSE(shifter->ModeSwitchOn());
}

TEST_F(Backups, PreviousWithoutAnyBackupIsRefused) {
    auto shifter = Add();
    EXPECT_EQ(Run({"--restore", "previous"}), 2);
    EXPECT_NE(err.str().find("no backup of the shifter"), std::string::npos) << err.str();
    for (const auto& r : shifter->Received()) EXPECT_FALSE(IsStoreReport(r));
}

TEST_F(Backups, AShifterWithoutSerialGetsAFolderByProductAndPath) {
    ShifterRecord id;
    id.path = "/dev/hidraw4";
    id.productId = contract::kProductId;
    EXPECT_EQ(ShifterFolderName(id), "main-dev-hidraw4");
    id.serial = 0xFFFFFFFFu;
    EXPECT_EQ(ShifterFolderName(id), "main-dev-hidraw4");
    id.path = "../../etc";  // never a way out of the backups folder
    EXPECT_EQ(ShifterFolderName(id).find('/'), std::string::npos);
    id.serial = 117250123;
    EXPECT_EQ(ShifterFolderName(id), "729K117B000123");
}

TEST_F(Backups, TheFolderKeepsTheNewestAndTheFirstOfEachDay) {
    const ShifterRecord id = SimulatedIdentity();
    CalibrationFile f = SimulatedFile();
    // 130 backups, five an hour over 26 hours from 2026-12-01 00:00.
    for (int i = 0; i < 130; ++i) {
        f.values.h8 = {170, 86, 150, 110, 70, 150, 110, i % 200};
        char when[32];
        std::snprintf(when, sizeof when, "2026-12-%02d T%02d:%02d:00Z", 1 + (i / 5) / 24,
                      (i / 5) % 24, (i % 5) * 12);
        std::string utc = when;
        utc.erase(utc.find(' '), 1);
        const BackupResult r = KeepBackup(Folder(), f, id, utc);
        ASSERT_TRUE(r.ok) << r.message;
    }
    const auto files = Files();
    std::vector<std::string> names;
    for (const auto& p : files) names.push_back(p.filename().string());
    // The newest 100 (from the 31st on), plus the first of the one older day.
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names.front(), "20261201T000000Z.json");
    EXPECT_EQ(names[1], "20261201T060000Z.json");  // backup 30
    EXPECT_EQ(names.back(), "20261202T014800Z.json");
    // The list reads newest first.
    const auto listed = ListBackups(Folder(), id);
    ASSERT_EQ(listed.size(), 101u);
    EXPECT_EQ(listed.front().path.filename(), "20261202T014800Z.json");
}

}  // namespace
}  // namespace korvex::cli::testing
