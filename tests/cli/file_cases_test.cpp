// The calibration file on a real file system: every kind of path --save may
// be given and every kind of file --restore may be handed, each row with its
// exit status, its message, the old file as it was and nothing sent to the
// shifter where the file is refused.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/calibration_file.h"
#include "cli/safe_write.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"

namespace korvex::cli::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Tells whether a run tried to change the shifter: it counts the received reports whose second
// byte is the register-write or the commit class. The tests compare the count with 0, so reading
// reports may pass freely.
std::size_t StoreReports(sim::SimulatedShifter& s) {
    std::size_t n = 0;
    for (const auto& r : s.Received()) {
        // The comparison adds 0 or 1. The size test has to stay first, since a report of one byte
        // has no second byte to look at.
        n += r.bytes.size() > 1 &&
             (r.bytes[1] == contract::cls::kRegisterWrite || r.bytes[1] == contract::cls::kCommit);
    }
    return n;
}

// Temporary files of a save anywhere under the folder.
std::vector<std::string> Leftovers(const std::string& folder) {
    // Errors go into ec instead of being thrown. A folder that cannot be opened gives the end
    // iterator, and so an empty list, and an error while walking ends the walk. The signal test
    // relies on this, as it searches a folder that another process is changing.
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Searching backwards from position 0 can match at position 0 alone, so this is a test for
        // a prefix: ".korvex-ab" counts, "my.korvex-ab" does not.
        if (it->path().filename().string().rfind(".korvex-", 0) == 0) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

// A file that is missing or cannot be opened reads as empty text, so a caller sees a wrong content
// and not an exception.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, destroyed at the end of the statement. The text is therefore flushed
// and the file closed before the caller's next step, which may be a lock, a remount or a save.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class FileCases : public CliFixture {};

// ---- --save FILE ---------------------------------------------------------------

struct SaveCase {
    // One row runs in a fixed order: prepare makes the files, the command is run on the path it
    // returned, then after looks at what is left in the same folder.
    const char* name;
    // Makes the row's files in its folder; returns the path given to --save,
    // or "" when this machine cannot make them (the row is then reported).
    std::function<std::string(const std::string& folder)> prepare;
    // 2 is expected where the path itself is refused, 1 where the system fails the save, as with a
    // folder that does not exist.
    int status;
    // An empty text marks a row that must succeed, with nothing on standard error.
    const char* message;  // a part of standard error
    std::function<void(const std::string& folder)> after;
};

// This is not JSON, so SavedFile can tell an untouched old file from one that a save replaced.
constexpr const char* kOld = "the old file\n";

// The parser returns a variant, and holding a CalibrationFile means the text was accepted. The
// whole file has to parse, so a half-written save does not pass.
bool SavedFile(const std::string& path) {
    return std::holds_alternative<CalibrationFile>(ParseCalibrationFile(ReadText(path)));
}

TEST_F(FileCases, Save) {
    auto shifter = Add();
    // The lock a program writing a file holds (a recording being made).
    auto held = std::make_shared<int>(-1);
    // The descriptor in held is shared by pointer because the locking row opens it in prepare and
    // closes it in after, two separate functions that each keep a copy of the pointer.
    const std::vector<SaveCase> rows{
        {"a new file", [](const std::string& d) { return d + "/cal.json"; }, 0, "",
         [](const std::string& d) { EXPECT_TRUE(SavedFile(d + "/cal.json")); }},
        {"through a link to its target",
         [](const std::string& d) {
             Write(d + "/target.json", kOld);
             // The link's target is relative, so it is resolved from the folder holding the link
             // and not from the working directory of the test.
             fs::create_symlink("target.json", d + "/link.json");
             return d + "/link.json";
         },
         0, "",
         [](const std::string& d) {
             // A save that renamed its new file over the link would leave a regular file here and
             // the old text in target.json. Both checks together show that the link was followed
             // first.
             EXPECT_TRUE(fs::is_symlink(d + "/link.json"));
             EXPECT_TRUE(SavedFile(d + "/target.json"));
         }},
        {"through a link to a file not there yet",
         [](const std::string& d) {
             // The link dangles at this point. The save has to create the file it names, although
             // looking up the link's target finds nothing.
             fs::create_symlink("new.json", d + "/link.json");
             return d + "/link.json";
         },
         0, "",
         [](const std::string& d) {
             EXPECT_TRUE(fs::is_symlink(d + "/link.json"));
             EXPECT_TRUE(SavedFile(d + "/new.json"));
         }},
        {"an existing private file keeps its mode",
         [](const std::string& d) {
             // The mode is set after the file is made, as the mode of a new file depends on the
             // umask.
             Write(d + "/cal.json", kOld);
             ::chmod((d + "/cal.json").c_str(), 0600);
             return d + "/cal.json";
         },
         0, "",
         [](const std::string& d) {
             struct stat st {};
             ASSERT_EQ(::stat((d + "/cal.json").c_str(), &st), 0);
             // The mask 07777 drops the file type bits that st_mode also carries and keeps the
             // permission, set-id and sticky bits.
             EXPECT_EQ(st.st_mode & 07777, 0600u);
             EXPECT_TRUE(SavedFile(d + "/cal.json"));
         }},
        {"an existing file keeps its owner",
         [](const std::string& d) -> std::string {
             Write(d + "/cal.json", kOld);
             // Giving a file to another owner needs a privilege that an ordinary user lacks. The
             // empty path then makes the loop report the row and go on.
             if (::chown((d + "/cal.json").c_str(), 4321, 4322) != 0) return "";
             return d + "/cal.json";
         },
         0, "",
         [](const std::string& d) {
             struct stat st {};
             ASSERT_EQ(::stat((d + "/cal.json").c_str(), &st), 0);
             // Replacing a file by a new one would normally give it the ids of the running
             // process, so the old owner and group have to be carried over.
             EXPECT_EQ(st.st_uid, 4321u);
             EXPECT_EQ(st.st_gid, 4322u);
         }},
        {"a name of 250 characters",
         [](const std::string& d) { return d + "/" + std::string(245, 'n') + ".json"; }, 0, "",
         [](const std::string& d) {
             // 245 letters and the five of ".json" make 250, close to the usual limit of 255 bytes
             // for a name. A temporary name made of ".korvex-" and this whole name would need 258
             // and could not be created.
             EXPECT_TRUE(SavedFile(d + "/" + std::string(245, 'n') + ".json"));
         }},
        {"a folder", [](const std::string& d) { return d; }, 2, "is a folder, not a file",
         [](const std::string& d) { EXPECT_TRUE(fs::is_directory(d)); }},
        {"a link to a folder",
         [](const std::string& d) {
             fs::create_directory(d + "/sub");
             // This link is relative too, and it must still be a link after the refusal.
             fs::create_directory_symlink("sub", d + "/link");
             return d + "/link";
         },
         2, "is a folder, not a file",
         [](const std::string& d) { EXPECT_TRUE(fs::is_symlink(d + "/link")); }},
        {"a FIFO",
         [](const std::string& d) {
             ::mkfifo((d + "/fifo").c_str(), 0600);
             // Nothing opens the other end of this FIFO. A plain blocking open would wait for
             // ever, so the refusal has to come from the file's type.
             return d + "/fifo";
         },
         2, "is not a regular file",
         [](const std::string& d) { EXPECT_TRUE(fs::is_fifo(d + "/fifo")); }},
        {"a device node",
         [](const std::string& d) -> std::string {
             // The null device's numbers, in the row's own folder.
             if (::mknod((d + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "";
             // Making a device node needs a privilege as well. Without it the lines above return
             // the empty path and the row is reported as not possible here.
             return d + "/null";
         },
         2, "is not a regular file",
         [](const std::string& d) { EXPECT_TRUE(fs::is_character_file(d + "/null")); }},
        {"a file another program holds locked while it writes it",
         [held](const std::string& d) {
             Write(d + "/link.rec", kOld);
             *held = ::open((d + "/link.rec").c_str(), O_RDONLY | O_CLOEXEC);
             // A flock belongs to the open file and not to the process, so the lock taken here
             // also stands against a second open made by the save in this same process. An
             // exclusive flock may be taken through a read-only descriptor.
             EXPECT_EQ(::flock(*held, LOCK_EX), 0);
             return d + "/link.rec";
         },
         2, "is being written by another program",
         [held](const std::string& d) {
             ::close(*held);
             // The lock is dropped just before this, after the save has been judged, and the old
             // text must have survived.
             EXPECT_EQ(ReadText(d + "/link.rec"), kOld);
         }},
        {"a read-only file",
         [](const std::string& d) {
             // The mode bits have to decide this row. A test run as root could open the file for
             // writing in spite of 0444, so waiting for the open to fail would not refuse it.
             Write(d + "/kept.json", kOld);
             ::chmod((d + "/kept.json").c_str(), 0444);
             return d + "/kept.json";
         },
         2, "is read-only; add --force to replace it",
         [](const std::string& d) { EXPECT_EQ(ReadText(d + "/kept.json"), kOld); }},
        {"a loop of symbolic links",
         [](const std::string& d) {
             // Each link names the other, so following them never reaches a file. The system gives
             // up with an error, which has to show up in the message instead of a hang.
             fs::create_symlink("b.json", d + "/a.json");
             fs::create_symlink("a.json", d + "/b.json");
             return d + "/a.json";
         },
         2, "too many levels of symbolic links",
         [](const std::string& d) {
             EXPECT_TRUE(fs::is_symlink(d + "/a.json"));
             EXPECT_TRUE(fs::is_symlink(d + "/b.json"));
         }},
        {"a folder that is not there", [](const std::string& d) { return d + "/missing/cal.json"; },
         1, "No such file or directory",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/missing")); }},
        {"a name ending in a slash", [](const std::string& d) { return d + "/cal.json/"; }, 2,
         "is a folder, not a file",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/cal.json")); }},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder for each row keeps names such as cal.json and link.json from meeting between
        // rows. The number also advances for a row that is skipped later.
        const std::string folder = dir + "/row" + std::to_string(n++);
        fs::create_directory(folder);
        const std::string path = row.prepare(folder);
        // This has to come before the run, since an empty path would be tested as a path of its
        // own.
        if (path.empty()) {
            std::cout << "[ NOTE ] row \"" << row.name << "\" cannot be made on this machine\n";
            continue;
        }
        EXPECT_EQ(Run({"--save", path}), row.status) << err.str();
        // The first character is the terminator when the message is empty, so this separates
        // refused rows from successful ones. A refusal must leave standard output empty, a success
        // must leave standard error empty.
        if (*row.message) {
            EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_EQ(err.str(), "");
            EXPECT_NE(out.str().find("Saved the calibration"), std::string::npos);
        }
        row.after(folder);
        // Checked after refusals as well as successes, and in subfolders too, so a temporary file
        // beside the target of a link is also found.
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
    // A save reads from the shifter. One count after the loop covers the reports of every row.
    EXPECT_EQ(StoreReports(*shifter), 0u);
}

// --force replaces a read-only file, keeping its mode; it goes with the
// actions that write a file or a shifter, and with nothing else.
TEST_F(FileCases, ForceReplacesAReadOnlyFile) {
    auto shifter = Add();
    const std::string file = dir + "/kept.json";
    Write(file, kOld);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(Run({"--save", file, "--force"}), 0) << err.str();
    EXPECT_TRUE(SavedFile(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The replaced file is still read-only: --force lifts the refusal but does not loosen the
    // mode, so a second save without it would be refused again.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // These actions do not write a calibration file or a shifter, so --force with them is refused
    // as wrong usage with status 2.
    for (const char* alone : {"--dump", "--list", "--backups"}) {
        SCOPED_TRACE(alone);
        err.str("");
        EXPECT_EQ(Run({alone, "--force"}), 2);
        EXPECT_NE(err.str().find("--force goes with --restore, --save or --bug-report"),
                  std::string::npos)
            << err.str();
    }
}

// Only a lock another open holds refuses a file, whatever errno an earlier
// call left behind (a reader's EAGAIN, say).
TEST_F(FileCases, OnlyAHeldLockRefusesAFileNotAStaleErrno) {
    const std::string path = dir + "/cal.json";
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked by another open" : "not locked");
        WriteText(path, kOld);
        // The file is opened in both rounds and locked in one. The rounds differ by the lock
        // alone, which shows that a mere open does not refuse the file.
        const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (locked) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        // This is the error a non-blocking flock gives for a held lock. A successful call does not
        // clear errno, so code that looked at errno without a failed call would see a lock here.
        // It is planted again before the second call because the first may have changed it.
        errno = EWOULDBLOCK;
        const WriteResult judged = CheckWriteTarget(path);
        errno = EWOULDBLOCK;
        const WriteResult written = WriteFileSafely(path, "new\n");
        ::close(holder);
        // The check made beforehand and the write itself must reach the same verdict, so both
        // results go through the same expectations.
        for (const WriteResult& r : {judged, written}) {
            EXPECT_EQ(r.Ok(), !locked) << r.message;
            // Compared with locked in both directions: the message must be there when the lock is
            // held and must be missing when it is not.
            EXPECT_EQ(r.message.find("is being written by another program") != std::string::npos,
                      locked)
                << r.message;
        }
        EXPECT_EQ(ReadText(path), locked ? kOld : "new\n");
    }
}

// A save that fails half way, in a child process of its own: a file
// system full or read-only, mounted for the child alone. Without the right
// to mount, a file size limit stands in for the full disk.
struct Outcome {
    // Starts as Written so that an outcome that was not filled in, as when the pipe cannot be
    // made, fails the caller's check for Failed.
    WriteResult::Kind kind = WriteResult::Kind::Written;
    std::string message;
    std::string oldText;
    std::vector<std::string> leftovers;
    // Also "none" when the child sent no report, which the caller takes as a row that cannot be
    // made here.
    std::string how;  // "tmpfs" or "file size limit"
};

// Runs one save under a broken file system and brings its result back. The mount and the size
// limit change the process that sets them, so they are made in a forked child, which sends one
// JSON report through a pipe. It leaves by _exit, so the test program's own cleanup does not run
// twice.
Outcome SaveInAChild(const std::string& folder, bool readOnly) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string how = "tmpfs";
        const std::string mnt = folder + "/mnt";
        // The order matters. The child first gets a mount namespace of its own, then marks every
        // mount in it private so that nothing spreads back to the parent, and then mounts the
        // small tmpfs. The first step that fails stops the rest.
        bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                       ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       ::mount("korvex-test", mnt.c_str(), "tmpfs", 0, "size=64k") == 0;
        const std::string path = mnt + "/cal.json";
        // The old file has to be written before the file system is made read-only or filled.
        // Without a mount it lands in the plain folder of the same path.
        WriteText(path, kOld);
        if (mounted && readOnly) {
            // If the remount fails, mounted turns false and the child leaves below without a
            // report, rather than testing a writable file system.
            mounted = ::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        } else if (mounted) {
            // Fill what is left.
            const int fill = ::open((mnt + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::string block(4096, 'f');
            // Writes until one returns -1 for lack of room. The 64 KiB hold sixteen blocks of 4096
            // bytes, and the old file takes up some of that, so the loop is short.
            while (::write(fill, block.data(), block.size()) > 0) {
            }
            ::close(fill);
        }
        if (!mounted) {
            // A size limit can imitate a full disk but not a read-only one. Leaving without a
            // report makes the parent see empty text.
            if (readOnly) ::_exit(3);
            // Going over the limit raises SIGXFSZ, which ends a process by default. With the
            // signal ignored, the write returns an error that the save can report.
            how = "file size limit";
            ::signal(SIGXFSZ, SIG_IGN);
            // 4096 bytes against the 16384 written below: the old file of 13 bytes fits, and the
            // save fails part of the way through its new file.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const WriteResult r = WriteFileSafely(path, std::string(16384, 'n'));
        // The old text and the leftovers are read here, after the save, because the parent cannot
        // see into the child's mount.
        const Json report{{"kind", static_cast<int>(r.kind)},
                          {"message", r.message},
                          {"old", ReadText(path)},
                          {"leftovers", Leftovers(mnt)},
                          {"how", how}};
        const std::string text = report.dump();
        [[maybe_unused]] auto written = ::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The read loop ends at 0, which comes when no write end is open any more. That is why the
    // parent closed its own just before. Reading comes before waitpid so that the child cannot be
    // stuck on a full pipe.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    // The child left early, either on purpose or by dying before it could report.
    if (text.empty()) {
        o.how = "none";
        return o;
    }
    const Json j = Json::parse(text);
    // The kind travels as its number, so the cast here must mirror the one in the child.
    o.kind = static_cast<WriteResult::Kind>(j["kind"].get<int>());
    o.message = j["message"];
    o.oldText = j["old"];
    o.leftovers = j["leftovers"].get<std::vector<std::string>>();
    o.how = j["how"];
    return o;
}

TEST_F(FileCases, SaveOnAFullOrReadOnlyFileSystemKeepsTheOldFile) {
    struct Row {
        const char* name;
        bool readOnly;
        // "cannot write" gives no cause, since the full row may fail for lack of room or at the
        // size limit. The other text is the system's own for a read-only file system.
        const char* message;
    };
    for (const Row& row :
         {Row{"full", false, "cannot write"}, Row{"read-only", true, "Read-only file system"}}) {
        SCOPED_TRACE(row.name);
        const std::string folder = dir + "/" + row.name;
        // The mount point must exist before the child mounts on it, and it is also the plain
        // folder used when no mount is possible.
        fs::create_directories(folder + "/mnt");
        const Outcome o = SaveInAChild(folder, row.readOnly);
        // Says that the row was not tested, so a machine without the needed rights neither fails
        // nor passes in silence.
        if (o.how == "none") {
            std::cout << "[ NOTE ] no " << row.name << " file system can be made here\n";
            continue;
        }
        std::cout << "[ NOTE ] " << row.name << ": " << o.how << "\n";
        EXPECT_EQ(o.kind, WriteResult::Kind::Failed);
        EXPECT_NE(o.message.find(row.message), std::string::npos) << o.message;
        EXPECT_EQ(o.oldText, kOld);
        EXPECT_EQ(o.leftovers, std::vector<std::string>{});
    }
}

// A termination signal while the new file is written: the old file or the
// whole new one, and no temporary file.
TEST_F(FileCases, SignalDuringASaveLeavesNoTemporaryFile) {
    const std::string path = File("cal.json");
    Write(path, kOld);
    // 64 << 20 is 67108864 bytes, enough to keep the child writing while the parent looks for the
    // temporary file and sends the signal.
    const std::string contents(64 << 20, 'n');
    const pid_t pid = ::fork();
    if (pid == 0) {
        WriteFileSafely(path, contents);
        ::_exit(0);
    }
    // Sent once the temporary file is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool seen = false;
    // Looks every 200 microseconds, as the temporary file is there for a short time. The deadline
    // of 20 seconds stops the loop if it never shows up.
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        seen = !Leftovers(dir).empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Asserted after the child has been waited for, so a failure here does not leave a process
    // behind.
    ASSERT_TRUE(seen) << "the save ended before the signal could be sent";
    // The child must still die of SIGTERM. Catching the signal to remove the file and then exiting
    // normally would hide the termination from whoever started the program.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
    const auto size = fs::file_size(path);
    // Two sizes are allowed, 13 bytes for the old file and 67108864 for the new one. Anything
    // between is a file replaced before it was complete.
    EXPECT_TRUE(size == std::string(kOld).size() || size == contents.size()) << size;
}

// ---- --restore FILE ------------------------------------------------------------

struct ReadCase {
    const char* name;
    // The row's file from a good one; returns the path given to --restore.
    std::function<std::string(const std::string& folder, const std::string& good)> prepare;
    const char* message;
};

// Replaces the first match. Where the wanted text is missing, the result is unchanged, and the row
// then fails because a good file is restored with status 0.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Turns a function from good text to bad text into a row's prepare. The function is captured by
// value, as the one returned here is called long after this call has ended.
std::function<std::string(const std::string&, const std::string&)> Text(
    std::function<std::string(const std::string&)> make) {
    return [make](const std::string& d, const std::string& good) {
        WriteText(d + "/cal.json", make(good));
        return d + "/cal.json";
    };
}

TEST_F(FileCases, RestoreRefusesEveryBadFileWithStatus2AndWritesNothing) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("good.json")}), 0) << err.str();
    // A real save is the starting point, so each row made with Replace differs from an accepted
    // file in one place.
    const std::string good = Read(File("good.json"));
    const std::vector<ReadCase> rows{
        {"a number beyond any double",
         Text([](const std::string& g) { return Replace(g, "{\n", "{\n  \"x\": 1e400,\n"); }),
         "line 2, column 8: the number 1e400 is out of range"},
        {"a value beyond any double", Text([](const std::string& g) {
             return Replace(g, "\"odd_limit\": 170", "\"odd_limit\": -1e999");
         }),
         "the number -1e999 is out of range"},
        // A whole number too large even for a double is refused where it
        // stands, in a field the file does not know too.
        {"a whole number beyond any double", Text([](const std::string& g) {
             return Replace(g, "{\n", "{\n  \"x\": " + std::string(400, '9') + ",\n");
         }),
         "line 2, column 8: the number 999999999"},
        {"a serial beyond 64 bits",
         Text([](const std::string& g) { return Replace(g, "117250123", "18446744073709551615"); }),
         "serial_value is 18446744073709551615, outside 0..4294967295"},
        {"a serial beyond 32 bits",
         Text([](const std::string& g) { return Replace(g, "117250123", "4294967296"); }),
         "serial_value is 4294967296, outside 0..4294967295"},
        {"a key twice", Text([](const std::string& g) {
             // A parser that kept one of the two values would restore a limit the file does not
             // clearly state, so the double key is refused.
             return Replace(g, "\"up\": 72", "\"up\": 72, \"up\": 73");
         }),
         "the field \"up\" appears twice in one object"},
        {"text after the object", Text([](const std::string& g) { return g + "x"; }),
         "the calibration object ends here, but 'x' follows it"},
        {"bytes after a NUL after the object",
         Text([](const std::string& g) { return g + std::string(1, '\0') + "junk"; }),
         "but the byte 0x00 follows it"},
        {"brackets nested deep", Text([](const std::string& g) {
             // The 1000 brackets are not closed, yet the message is about depth. The limit must
             // act while they are read and not after the whole value is parsed.
             return Replace(g, "{\n", "{\n  \"x\": " + std::string(1000, '[') + "\n");
         }),
         "nested deeper than 16 levels"},
        {"a large file",
         Text([](const std::string& g) { return g + std::string(kMaxCalibrationFileBytes, ' '); }),
         "is larger than 64 KiB"},
        {"text that is not UTF-8",
         Text([](const std::string& g) { return Replace(g, "korvex-tool 9", "korvex-tool \xff"); }),
         "the byte 0xFF that does not start a UTF-8 character"},
        {"cut short", Text([](const std::string& g) { return g.substr(0, g.size() / 2); }),
         ": expected "},
        {"empty", Text([](const std::string&) { return std::string(); }), "the file is empty"},
        {"not JSON", Text([](const std::string&) { return std::string("{\"format\": korvex}"); }),
         "line 1, column 12: expected a value"},
        {"a list, not an object", Text([](const std::string&) { return std::string("[1]"); }),
         "line 1, column 1: expected the calibration object"},
        {"a folder", [](const std::string& d, const std::string&) { return d; },
         "is a folder, not a calibration file"},
        {"a FIFO",
         [](const std::string& d, const std::string&) {
             ::mkfifo((d + "/fifo").c_str(), 0600);
             // No writer opens this FIFO, so a blocking open for reading would hang the test.
             return d + "/fifo";
         },
         "is not a regular file"},
        {"a link to an endless device",
         [](const std::string& d, const std::string&) {
             // Reading this device never reaches an end. The link has to be followed and the type
             // of its target checked before anything is read.
             fs::create_symlink("/dev/zero", d + "/zero.json");
             return d + "/zero.json";
         },
         "is not a regular file"},
        {"not there", [](const std::string& d, const std::string&) { return d + "/none.json"; },
         "cannot be read: No such file or directory"},
    };
    const auto before = shifter->Stored();
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = dir + "/row" + std::to_string(n++);
        fs::create_directory(folder);
        const std::string path = row.prepare(folder, good);
        // symlink_status does not follow links, so the link to the device counts as not regular,
        // like the folder, the FIFO and the missing path. The test itself must not read those.
        const bool regular = fs::is_regular_file(fs::symlink_status(path));
        const std::string text = regular ? Read(path) : "";
        EXPECT_EQ(Run({"--restore", path}), 2);
        EXPECT_NE(err.str().find(path), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
        // The JSON library puts this text into its exceptions, so it must not reach the user.
        EXPECT_EQ(err.str().find("json.exception"), std::string::npos) << err.str();
        const std::string said = err.str();
        // One line break means one message on one line, even where the file holds line breaks or a
        // zero byte.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(out.str(), "");
        if (regular) {
            EXPECT_EQ(Read(path), text);
        }
        // Counted in each row, so a file that was partly applied is pinned to the row that did it.
        EXPECT_EQ(StoreReports(*shifter), 0u);
    }
    EXPECT_EQ(shifter->Stored().h8, before.h8);
}

// ---- standard output and input --------------------------------------------------

TEST_F(FileCases, DashIsStandardOutputForSaveAndStandardInputForRestore) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", "-"}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // Copied now, because the next Run writes to the same stream.
    const std::string saved = out.str();
    EXPECT_TRUE(std::holds_alternative<CalibrationFile>(ParseCalibrationFile(saved))) << saved;
    // "-" must not be taken as a name, which would create a file in the working directory.
    EXPECT_FALSE(fs::exists("-"));

    // One value is changed from 170 to 171, so the shifter holding 171 afterwards shows that the
    // restore took effect.
    std::istringstream changed(Replace(saved, "\"odd_limit\": 170", "\"odd_limit\": 171"));
    in = &changed;
    ASSERT_EQ(Run({"--restore", "-"}), 0) << err.str();
    EXPECT_EQ(shifter->Stored().h8[0], 171);

    std::istringstream bad("{\"format\": 1e400}");
    in = &bad;
    // The brace, "format" in quotes, the colon and the space take eleven columns, so the number is
    // at column 12. Standard input is named where a path would be.
    EXPECT_EQ(Run({"--restore", "-"}), 2);
    EXPECT_NE(err.str().find("standard input, line 1, column 12: the number 1e400 is out of range"),
              std::string::npos)
        << err.str();
    // Standard input is named once, before what is wrong with it.
    std::istringstream large(std::string(kMaxCalibrationFileBytes + 1, ' '));
    in = &large;
    // One byte over the limit is enough. The text is all spaces, and the size must be reported
    // before the content is judged.
    EXPECT_EQ(Run({"--restore", "-"}), 2);
    EXPECT_NE(
        err.str().find("korvex-tool: standard input is larger than 64 KiB; a calibration file "
                       "is about 1 KiB; nothing was written\n"),
        std::string::npos)
        << err.str();
}

// An output that cannot be written: the action fails with status 1 and says
// so, whatever it had done before.
class FailingBuffer final : public std::streambuf {
protected:
    // The buffer has no room of its own, so each single character arrives here and is refused.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Taking 0 characters of a longer write makes the stream set its error state.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    // A flush fails as well, which covers an action that notices the failure at the end.
    int sync() override { return -1; }
};

TEST_F(FileCases, AnOutputThatCannotBeWrittenIsStatus1) {
    Add();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--list"}, {"--dump"}, {"--dump", "--json"}, {"--save", "-"}}) {
        SCOPED_TRACE(args.front());
        // New for each action, since a stream that has failed stays failed.
        FailingBuffer full;
        std::ostream failing(&full);
        std::ostringstream e;
        CliContext context{host, clock, nullptr, failing, e, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/data";
        std::vector<std::string> line{"korvex-tool"};
        line.insert(line.end(), args.begin(), args.end());
        EXPECT_EQ(RunCliRequest(ParseCliRequest(line), context), 1);
        EXPECT_NE(e.str().find("korvex-tool: cannot write to standard output"), std::string::npos)
            << e.str();
    }
}

// ---- files restore accepts ------------------------------------------------------

TEST_F(FileCases, FilesWithoutInformationOrWithABlankSerialAreRestored) {
    struct Row {
        const char* name;
        std::uint32_t shifterSerial;
        // Changes the JSON of a good file in place before it is written to disk.
        std::function<void(Json&)> edit;
        int status;
        const char* err;  // "" : nothing
    };
    const std::vector<Row> rows{
        {"without saved_at, saved_by and firmware", 117250123,
         [](Json& j) {
             // These three fields are information about the save, and a restore must not depend on
             // them.
             j.erase("saved_at");
             j.erase("saved_by");
             j.erase("firmware");
         },
         0, ""},
        {"serial 0 (none) on a shifter without one", 0, [](Json& j) { j["serial_value"] = 0; }, 0,
         ""},
        {"serial 4294967295 on that shifter", 4294967295u,
         [](Json& j) { j["serial_value"] = 4294967295u; }, 0, ""},
        {"serial 0 (none) on a shifter with one", 117250123, [](Json& j) { j["serial_value"] = 0; },
         2, "was saved from the shifter (none), this one is 729K117B000123"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::ShifterConfig config;
        config.serial = row.shifterSerial;
        // Each row needs a shifter with its own serial, so it gets its own host and does not use
        // the fixture's.
        sim::SimulatedHidHost own(clock);
        auto shifter = std::make_shared<sim::SimulatedShifter>(config, clock);
        own.Add(shifter);
        CalibrationFile f;
        f.productId = contract::kProductId;
        f.serial = 117250123;
        // The first value is 171, where the shifter starts with another, so finding 171 afterwards
        // shows that the file was written to it.
        f.values.h8 = {171, 86, 150, 110, 70, 150, 110, 70};
        f.values.sequential = {168, 72};
        f.values.h8Gain = f.values.sequentialGain = 9;
        // The file is formatted by the real code and then parsed for editing, so a row differs
        // from a true save in the fields it edits.
        Json j = Json::parse(FormatCalibrationFile(f));
        row.edit(j);
        Write(File("cal.json"), j.dump(2));
        std::ostringstream o, e;
        CliContext context{own, clock, nullptr, o, e, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/data";
        EXPECT_EQ(
            RunCliRequest(ParseCliRequest({"korvex-tool", "--restore", File("cal.json")}), context),
            row.status)
            << e.str();
        if (*row.err) {
            EXPECT_NE(e.str().find(row.err), std::string::npos) << e.str();
        } else {
            EXPECT_EQ(e.str(), "");
            EXPECT_EQ(shifter->Stored().h8[0], 171);
        }
    }
}

// A blank serial is saved as the shifter holds it, never as a negative number.
TEST_F(FileCases, BlankSerialsAreSavedAsTheirValue) {
    // Both values mean that there is no serial. Read as a signed 32-bit number, 4294967295 would
    // come out as -1.
    for (const std::uint32_t serial : {0u, 4294967295u}) {
        sim::ShifterConfig config;
        config.serial = serial;
        sim::SimulatedHidHost own(clock);
        own.Add(std::make_shared<sim::SimulatedShifter>(config, clock));
        std::ostringstream o, e;
        CliContext context{own, clock, nullptr, o, e, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/data";
        ASSERT_EQ(
            RunCliRequest(ParseCliRequest({"korvex-tool", "--save", File("s.json")}), context), 0)
            << e.str();
        const Json j = Json::parse(Read(File("s.json")));
        // Fetched as 64 bits wide, so the whole unsigned range fits and is compared as it is.
        EXPECT_EQ(j["serial_value"].get<std::uint64_t>(), serial);
        EXPECT_EQ(j["serial"], "(none)");
        const auto back = ParseCalibrationFile(Read(File("s.json")));
        ASSERT_TRUE(std::holds_alternative<CalibrationFile>(back));
        // Both values are shown as "(none)", so the number is what keeps them apart when the file
        // is read back.
        EXPECT_EQ(std::get<CalibrationFile>(back).serial, serial);
    }
}

}  // namespace
}  // namespace korvex::cli::testing
