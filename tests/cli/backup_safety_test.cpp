// The backups touch nothing but their own files: links and folders planted in
// the backups tree are refused or passed by, never followed; a backup never
// replaces anything; two writers in one second keep two backups; a clock set
// back loses none and never makes an older backup "previous".
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/backup_order.h"
#include "cli/backups.h"
#include "cli/calibration_file.h"
#include "cli/window_backups.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"

namespace korvex::cli::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSerialFolder = "729K117B000123";
constexpr const char* kNow = "2027-01-04T10:44:13Z";
constexpr const char* kStem = "20270104T104413Z";
constexpr uid_t kOtherUser = 65534;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Link(const fs::path& to, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(to, at);
}

// Everything under a folder as lstat sees it, links not followed.
struct Seen {
    mode_t mode = 0;
    uid_t uid = 0;
    std::string contents;  // a file's bytes, a link's target
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "mode " << std::oct << s.mode << std::dec << ", owner " << s.uid << ", \""
        << s.contents.substr(0, 40) << "\"";
}

std::map<std::string, Seen> Snapshot(const fs::path& top) {
    std::map<std::string, Seen> seen;
    std::error_code ec;
    std::vector<fs::path> paths{top};
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        paths.push_back(it->path());
    }
    for (const fs::path& p : paths) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) continue;
        Seen s{st.st_mode, st.st_uid, {}};
        if (S_ISLNK(st.st_mode)) {
            s.contents = fs::read_symlink(p, ec).string();
        } else if (S_ISREG(st.st_mode)) {
            s.contents = ReadAll(p);
        }
        seen[p.string()] = s;
    }
    return seen;
}

bool IsStoreReport(const sim::ReceivedReport& r) {
    return r.bytes.size() > 1 &&
           (r.bytes[1] == contract::cls::kRegisterWrite || r.bytes[1] == contract::cls::kCommit);
}

class BackupSafety : public CliFixture {
public:
    // For the planted rows.
    using CliFixture::dir;
    using CliFixture::Read;
    using CliFixture::Write;

    BackupSafety() {
        utcNow = [] { return std::string(kNow); };
        fs::create_directories(Victim());
    }

    fs::path Root() const { return fs::path(dir) / "data" / "korvex-tool" / "backups"; }
    fs::path Serial() const { return Root() / kSerialFolder; }
    // Files of someone else, outside the backups tree.
    fs::path Victim() const { return fs::path(dir) / "victim"; }

    // A file of another user, as the planted links lead to it.
    fs::path ForeignFile(const std::string& name, const std::string& text) {
        const fs::path p = Victim() / name;
        Write(p.string(), text);
        EXPECT_EQ(::chmod(p.c_str(), 0644), 0);
        EXPECT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0) << "the tests run as root";
        return p;
    }

    // A calibration file of the shifter's values with boundary 1-3 set.
    std::string Changed(const std::string& name, int boundary13) {
        EXPECT_EQ(Run({"--save", File(name)}), 0) << err.str();
        std::string text = Read(File(name));
        const auto at = text.find("\"boundary_1_3\": ");
        const auto end = text.find_first_of(",\n", at);
        text.replace(at, end - at, "\"boundary_1_3\": " + std::to_string(boundary13));
        Write(File(name), text);
        return File(name);
    }

    // The backup a restore's message names as kept.
    std::string KeptPath() const {
        const std::string text = out.str();
        const std::string lead = "are kept in ";
        const auto at = text.find(lead);
        if (at == std::string::npos) return {};
        const auto start = at + lead.size();
        return text.substr(start, text.find_first_of(" \n", start) - start);
    }

    std::size_t Stores() const {
        std::size_t n = 0;
        for (const auto& r : shifters.front()->Received()) n += IsStoreReport(r);
        return n;
    }
};

// A backup the messages name: a regular file of this user's (not a link),
// private, in the real shifter folder, holding the values it kept.
void ExpectRealBackup(const std::string& path, int boundary13) {
    ASSERT_FALSE(path.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    const auto parsed = ParseCalibrationFile(ReadAll(path));
    ASSERT_TRUE(std::holds_alternative<CalibrationFile>(parsed)) << path;
    EXPECT_EQ(std::get<CalibrationFile>(parsed).values.h8[2], boundary13) << path;
}

struct Planted {
    const char* name;
    std::function<void(BackupSafety&)> plant;
    // Empty: the restore goes ahead with a backup of its own; else the
    // refusal names this path (relative to the data folder).
    std::string refusedPath;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

const Planted kPlanted[] = {
    {"a link to nothing at the backup's name",
     [](BackupSafety& t) { Link(t.Victim() / "x", t.Serial() / (std::string(kStem) + ".json")); },
     ""},
    {"links at every name of the second to another user's file",
     [](BackupSafety& t) {
         const fs::path victim = t.ForeignFile("theirs.txt", "not yours\n");
         Link(victim, t.Serial() / (std::string(kStem) + ".json"));
         for (int n = 2; n <= 999; ++n) {
             Link(victim, t.Serial() / BackupFileName(kStem, n));
         }
     },
     ""},
    {"the shifter's folder a link to a folder of backup-like names",
     [](BackupSafety& t) {
         const fs::path theirs = t.Victim() / "theirs";
         fs::create_directories(theirs);
         ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
         CalibrationFile f = SimulatedFile();
         for (int i = 0; i < 150; ++i) {
             char name[32];
             std::snprintf(name, sizeof name, "202612%02dT%02d0000Z.json", 1 + i / 24, i % 24);
             f.values.h8 = {170, 86, 150, 110, 70, 150, 110, i % 200};
             BackupSafety::Write((theirs / name).string(), FormatCalibrationFile(f));
         }
         Link(theirs, t.Serial());
     },
     "korvex-tool/backups/729K117B000123"},
    {"backups itself a link",
     [](BackupSafety& t) {
         fs::create_directories(t.Victim() / "dir");
         ASSERT_EQ(::chmod((t.Victim() / "dir").c_str(), 0755), 0);
         Link(t.Victim() / "dir", t.Root());
     },
     "korvex-tool/backups"},
    {"korvex-tool a link",
     [](BackupSafety& t) {
         fs::create_directories(t.Victim() / "tool" / "backups");
         Link(t.Victim() / "tool", t.Root().parent_path());
     },
     "korvex-tool"},
    {"the shifter's folder another user's",
     [](BackupSafety& t) {
         fs::create_directories(t.Serial());
         ASSERT_EQ(::chmod(t.Serial().c_str(), 0777), 0);
         ASSERT_EQ(::chown(t.Serial().c_str(), kOtherUser, kOtherUser), 0);
     },
     "korvex-tool/backups/729K117B000123"},
    {"korvex-tool another user's in a shared sticky data folder",
     [](BackupSafety& t) {
         const fs::path data = fs::path(t.dir) / "data";
         fs::create_directories(data / "korvex-tool");
         ASSERT_EQ(::chmod(data.c_str(), 01777), 0);
         ASSERT_EQ(::chmod((data / "korvex-tool").c_str(), 0777), 0);
         ASSERT_EQ(::chown((data / "korvex-tool").c_str(), kOtherUser, kOtherUser), 0);
     },
     "korvex-tool"},
    {"backups another user's",
     [](BackupSafety& t) {
         fs::create_directories(t.Root());
         ASSERT_EQ(::chmod(t.Root().c_str(), 0755), 0);
         ASSERT_EQ(::chown(t.Root().c_str(), kOtherUser, kOtherUser), 0);
     },
     "korvex-tool/backups"},
    {"the shifter's folder a file",
     [](BackupSafety& t) {
         fs::create_directories(t.Root());
         BackupSafety::Write(t.Serial().string(), "in the way");
     },
     "korvex-tool/backups/729K117B000123"},
    {"the data folder a link of the user's own (followed: it is theirs to place)",
     [](BackupSafety& t) {
         fs::create_directories(t.Victim() / "mine");
         Link(t.Victim() / "mine", fs::path(t.dir) / "data");
     },
     ""},
};

class PlantedInTheTree : public BackupSafety, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedInTheTree, ChangesNothingOutsideAndKeepsEveryBackupNamed) {
    const Planted& row = GetParam();
    auto shifter = Add();
    const std::string file = Changed("new.json", 160);
    row.plant(*this);
    // The data folder of the last row lives in the victim folder: only the
    // backups tree may change there.
    const fs::path mine = Victim() / "mine";
    const auto before = Snapshot(Victim());
    const auto storesBefore = Stores();

    auto unchangedOutside = [&] {
        auto after = Snapshot(Victim());
        std::erase_if(after, [&](const auto& e) {
            return e.first.starts_with((mine / "korvex-tool").string());
        });
        EXPECT_EQ(after, before) << "files outside the backups changed";
    };
    // A refusal names the folder itself (not one below it) and writes nothing.
    auto refused = [&](int status, int held13) {
        EXPECT_EQ(status, 1);
        const std::string named = (fs::path(dir) / "data" / row.refusedPath).string();
        const auto at = err.str().find(named);
        ASSERT_NE(at, std::string::npos) << err.str();
        EXPECT_NE(std::string(" :").find(err.str()[at + named.size()]), std::string::npos)
            << err.str();
        EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
        EXPECT_EQ(Stores(), storesBefore);
        EXPECT_EQ(shifter->Stored().h8[2], held13);
    };

    const int status = Run({"--restore", file});
    unchangedOutside();
    if (row.refusedPath.empty()) {
        ASSERT_EQ(status, 0) << err.str();
        ExpectRealBackup(KeptPath(), 150);
        EXPECT_EQ(fs::canonical(fs::path(KeptPath()).parent_path()), fs::canonical(Serial()));
        EXPECT_EQ(shifter->Stored().h8[2], 160);
    } else {
        refused(status, 150);
    }

    // The way back reads only the real backup, never through the planted one.
    const int previous = Run({"--restore", "previous"});
    unchangedOutside();
    if (row.refusedPath.empty()) {
        ASSERT_EQ(previous, 0) << err.str();
        EXPECT_EQ(shifter->Stored().h8[2], 150);
    } else {
        refused(previous, 150);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlantedInTheTree, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<Planted>& p) {
                             // "a link to nothing" -> "ALinkToNothing"
                             std::string name;
                             bool start = true;
                             for (const char* c = p.param.name; *c && *c != '('; ++c) {
                                 const auto u = static_cast<unsigned char>(*c);
                                 if (std::isalnum(u)) {
                                     name += start ? static_cast<char>(std::toupper(u)) : *c;
                                 }
                                 start = *c == ' ';
                             }
                             return name;
                         });

// What the listing takes: regular files with a backup's name, nothing else.
TEST_F(BackupSafety, ListingTakesOnlyRegularFilesWithStrictNames) {
    auto shifter = Add();
    const std::string file = Changed("new.json", 160);
    ASSERT_EQ(Run({"--restore", file}), 0) << err.str();  // keeps 150
    const std::string real = KeptPath();
    ExpectRealBackup(real, 150);
    // Each a valid calibration of other values, dated after the real one.
    CalibrationFile other = SimulatedFile();
    other.values.h8 = {180, 80, 160, 120, 75, 155, 115, 65};
    other.values.sequential = {168, 72};
    other.values.h8Gain = other.values.sequentialGain = 9;
    other.backupSequence = 1000;
    const std::string text = FormatCalibrationFile(other);
    const fs::path theirs = ForeignFile("theirs.json", text);
    Link(theirs, Serial() / "20991231T235959Z.json");
    for (const char* name :
         {"AAAAAAAATAAAAAAZ.json", "20271304T000000Z.json", "20270230T000000Z.json",
          "20270104T240000Z.json", "20270104T106000Z.json", "20270104T104460Z.json",
          "20270104T104413Z-1.json", "20270104T104413Z-02.json", "20270104T104413Z-.json",
          "20270104T104413Z-2x.json", "20270104T104413Z.json.tmp", "2027-01-04T104413Z.json"}) {
        Write((Serial() / name).string(), text);
    }
    ASSERT_EQ(::mkfifo((Serial() / "20990101T000000Z.json").c_str(), 0600), 0);

    ASSERT_EQ(Run({"--backups"}), 0) << err.str();
    // One backup listed: the real one.
    std::vector<std::string> listed;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  ")) listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    EXPECT_EQ(listed, std::vector<std::string>{fs::path(real).filename().string()}) << out.str();
    ASSERT_EQ(Run({"--restore", "previous"}), 0) << err.str();
    EXPECT_EQ(shifter->Stored().h8[2], 150);
    EXPECT_EQ(Read(theirs.string()), text);
}

TEST(BackupNames, OnlyARealUtcTimeWithAnOptionalNumberIsABackupName) {
    struct Case {
        const char* name;
        bool backup;
        long number;
    };
    const Case cases[] = {
        {"20270104T104413Z.json", true, 1},
        {"20270104T104413Z-2.json", true, 2},
        {"20270104T104413Z-99999.json", true, 99999},
        {"20240229T000000Z.json", true, 1},   // a leap day
        {"20230229T000000Z.json", false, 0},  // not one
        {"21000229T000000Z.json", false, 0},  // a century is no leap year
        {"20000229T235959Z.json", true, 1},   // but every 400th is
        {"AAAAAAAATAAAAAAZ.json", false, 0},
        {"20270004T104413Z.json", false, 0},
        {"20270431T104413Z.json", false, 0},
        {"20270104T104413Z-1.json", false, 0},
        {"20270104T104413Z-100000.json", false, 0},
        {"20270104T104413Z-+2.json", false, 0},
        {"20270104T104413Z.JSON", false, 0},
        {"19691231T235959Z.json", false, 0},
        {"20270104t104413Z.json", false, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseBackupName(c.name);
        EXPECT_EQ(parsed.has_value(), c.backup) << c.name;
        if (parsed && c.backup) {
            EXPECT_EQ(parsed->number, c.number) << c.name;
            EXPECT_EQ(BackupFileName(parsed->stem, parsed->number), c.name);
        }
    }
    EXPECT_EQ(BackupStem("2027-01-04T10:44:13Z"), kStem);
    EXPECT_EQ(BackupStem("2027-01-04 10:44:13"), "");
}

// Two programs writing one serial's folder in the same second (two shifters
// with one serial): each keeps a backup of its own, and each names the file
// that holds its values.
TEST_F(BackupSafety, TwoWritersInOneSecondKeepTwoBackups) {
    const ShifterRecord id = SimulatedIdentity();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const fs::path root =
            fs::path(dir) / ("round" + std::to_string(round)) / "korvex-tool" / "backups";
        int start[2], names[2];
        ASSERT_EQ(::pipe(start), 0);
        ASSERT_EQ(::pipe(names), 0);
        std::vector<pid_t> children;
        for (int writer = 0; writer < 2; ++writer) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                char go = 0;
                // Both wait for the one go: they write at the same time.
                if (::read(start[0], &go, 1) != 0) ::_exit(3);
                CalibrationFile f = SimulatedFile();
                f.values.h8 = {170, 86, 150, 110, 70, 150, 110, 60 + writer};
                const BackupResult r = KeepBackup(root, f, id, kNow);
                const std::string line = std::to_string(writer) + r.path.string() + "\n";
                const bool sent = ::write(names[1], line.data(), line.size()) ==
                                  static_cast<ssize_t>(line.size());
                ::_exit(r.ok && !r.repeated && sent ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(names[1]);
        ::close(start[1]);  // the go: end of file for both at once
        for (pid_t pid : children) {
            int wstatus = 0;
            ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
            EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
        }
        std::string said;
        char buf[512];
        for (ssize_t n; (n = ::read(names[0], buf, sizeof buf)) > 0;) said.append(buf, n);
        ::close(names[0]);

        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(root / kSerialFolder)) {
            files.push_back(e.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{std::string(kStem) + "-2.json",
                                                   std::string(kStem) + ".json"}));
        // Each writer's message names the file holding its own values.
        for (std::size_t at = 0; at < said.size();) {
            const std::size_t end = said.find('\n', at);
            const int writer = said[at] - '0';
            const std::string path = said.substr(at + 1, end - at - 1);
            const auto parsed = ParseCalibrationFile(Read(path));
            ASSERT_TRUE(std::holds_alternative<CalibrationFile>(parsed)) << path;
            EXPECT_EQ(std::get<CalibrationFile>(parsed).values.h8[7], 60 + writer) << path;
            at = end + 1;
        }
    }
}

// 100 backups named a day ahead (the clock was set back since): each new
// backup is kept and named, and "previous" is the one just written. The 100
// were written by this program, or are older backups without a sequence.
class ClockSetBack : public BackupSafety, public ::testing::WithParamInterface<bool> {};

TEST_P(ClockSetBack, LosesNoBackupAndPreviousIsTheOneJustWritten) {
    const bool sequenced = GetParam();
    auto shifter = Add();
    const ShifterRecord id = SimulatedIdentity();
    CalibrationFile f = SimulatedFile();
    fs::create_directories(Serial());
    for (int i = 0; i < 100; ++i) {
        f.values.h8 = {170, 86, 150, 110, 70, 150, 110, i};
        char when[32];
        std::snprintf(when, sizeof when, "2027-01-05T%02d:%02d:00Z", i / 60, i % 60);
        if (sequenced) {
            ASSERT_TRUE(KeepBackup(Root(), f, id, when).ok);
        } else {
            Write((Serial() / (BackupStem(when) + ".json")).string(), FormatCalibrationFile(f));
        }
    }
    std::vector<std::string> kept;
    for (int k = 0; k < 3; ++k) {
        const std::string file = Changed("new" + std::to_string(k) + ".json", 160 + k);
        const std::string now = "2027-01-04T10:44:1" + std::to_string(k) + "Z";
        utcNow = [now] { return now; };
        ASSERT_EQ(Run({"--restore", file}), 0) << err.str();
        kept.push_back(KeptPath());
        // The first new backup beside 100 takes nothing away.
        if (k == 0) {
            EXPECT_EQ(std::distance(fs::directory_iterator(Serial()), {}), 101);
        }
    }
    // Every backup the messages named is there, with what it kept.
    ExpectRealBackup(kept[0], 150);
    ExpectRealBackup(kept[1], 160);
    ExpectRealBackup(kept[2], 161);
    ASSERT_EQ(Run({"--backups"}), 0) << err.str();
    const std::string listed = out.str();
    const auto firstLine = listed.find("\n  ");
    ASSERT_NE(firstLine, std::string::npos) << listed;
    EXPECT_EQ(listed.substr(firstLine + 3, 21), fs::path(kept[2]).filename().string()) << listed;
    // "previous" is what the last restore overwrote.
    ASSERT_EQ(Run({"--restore", "previous"}), 0) << err.str();
    EXPECT_EQ(shifter->Stored().h8[2], 161);
}

INSTANTIATE_TEST_SUITE_P(Backups, ClockSetBack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "WrittenByThisProgram"
                                                        : "WithoutASequence");
                         });

// The window's backups go by the same order: a clock set back between two
// stores still brings back what the last one overwrote.
TEST_F(BackupSafety, TheWindowsPreviousIsTheBackupWrittenLast) {
    FolderBackups backups(dir + "/data", "test");
    ShifterRecord held;
    held.productId = contract::kProductId;
    held.serial = 117250123;
    held.path = "sim:shifter0";
    held.h8 = {170, 86, 150, 110, 70, 150, 110, 70};
    held.sequential = {168, 72};
    backups.SetClock([] { return std::string("2027-01-05T10:00:00Z"); });
    ASSERT_TRUE(backups.Keep(held).ok);
    held.h8[2] = 160;
    backups.SetClock([] { return std::string("2027-01-04T10:00:00Z"); });
    const BackupKept second = backups.Keep(held);
    ASSERT_TRUE(second.ok) << second.problem;
    held.h8[2] = 170;
    const auto previous = backups.Previous(held);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->where, second.where);
    EXPECT_EQ(previous->values.h8[2], 160);
}

}  // namespace
}  // namespace korvex::cli::testing
