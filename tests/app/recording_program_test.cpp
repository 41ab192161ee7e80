// --record and --replay on the built program, as a user types them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "support/temp_folder.h"

namespace korvex::app {
namespace {

using korvex::testing::Outcome;
using korvex::testing::Slurp;

// Each run in these tests passes through here with an empty second argument and the test's own
// folder, so runs differ only in their arguments and in the files found there.
Outcome Tool(const std::vector<std::string>& args, const korvex::testing::TempFolder& temp) {
    return korvex::testing::Start(args, {}, temp.Path());
}

// While it lives, no regular file this process or a program it starts
// writes grows past `bytes`: a write past it fails (EFBIG) as on a full
// disk, the signal it would raise ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = SIG_DFL;
};

// Far less than a recording of --dump or a bug report, far more than a
// message.
constexpr rlim_t kSmallFile = 2048;

// The recording's text is checked before it is replayed, so a failure shows whether writing the
// file or reading it back went wrong.
TEST(RecordingProgram, ADumpRecordedFromTheSimulatorReplaysToTheSameDump) {
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "dump.rec").string();
    const Outcome recorded = Tool({"--dump", "--simulate", "--record", file}, temp);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string text = Slurp(file);
    // The leading newline ties the match to the start of a line, so this record has to follow an
    // earlier one. A failure prints just the first 400 characters.
    EXPECT_NE(text.find("\nI: 3 3a5e c17b\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("\n#O: "), std::string::npos);
    EXPECT_NE(text.find("\nE: "), std::string::npos);

    // No --simulate here: the recording stands in for the device. The joined --replay=FILE form is
    // used as well, while the tests below give the file as a separate argument.
    const Outcome replayed = Tool({"--replay=" + file, "--dump"}, temp);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    // The whole output is compared, so anything in a dump that varied from run to run, such as a
    // time, would break this test.
    EXPECT_EQ(replayed.out, recorded.out);
}

// The window reads each stored gain once; --dump reads it twice. A replay of
// the window's recording answers the second read as the first was answered,
// not from the simulated memory.
TEST(RecordingProgram, AReplayAnswersARegisterReadAgainAsItWasRecorded) {
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "dump.rec").string();
    ASSERT_EQ(Tool({"--dump", "--simulate", "--record", file}, temp).status, 0);
    // As the window's: each gain read and answered once, with gains the
    // simulated memory does not hold (10 and 11; it holds 9).
    std::istringstream in(Slurp(file));
    std::string edited;
    int h8Reads = 0, seqReads = 0, h8Replies = 0, seqReplies = 0;
    for (std::string line; std::getline(in, line);) {
        const auto has = [&line](const char* bytes) {
            return line.find(bytes) != std::string::npos;
        };
        if (line.rfind("#O: ", 0) == 0 && has(" 12 01 04 74 80 ") && ++h8Reads > 1) continue;
        if (line.rfind("#O: ", 0) == 0 && has(" 12 01 04 6a 80 ") && ++seqReads > 1) continue;
        if (line.rfind("E: ", 0) == 0 && has(" 12 02 00 7c 00 09 ")) {
            if (++h8Replies > 1) continue;
            line.replace(line.find(" 7c 00 09 "), 10, " 7c 00 0a ");
        }
        if (line.rfind("E: ", 0) == 0 && has(" 12 02 00 72 00 09 ")) {
            if (++seqReplies > 1) continue;
            line.replace(line.find(" 72 00 09 "), 10, " 72 00 0b ");
        }
        edited += line + "\n";
    }
    ASSERT_EQ(h8Replies, 2) << "--dump no longer reads the stored gains twice";
    ASSERT_EQ(seqReplies, 2);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << edited;

    const Outcome replayed = Tool({"--replay", file, "--dump", "--json"}, temp);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("\"gains\": {\n    \"h8\": 10,\n    \"sequential\": 11\n"),
              std::string::npos)
        << replayed.out;
}

TEST(RecordingProgram, ABadRecordingIsNamedWithItsLineAndNothingElseHappens) {
    const korvex::testing::TempFolder temp;
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    // In "R: 1 06" a count of 1 precedes one byte. The first E line promises 12 bytes and ends the
    // file after two, without a newline; the second promises 2 and gives one. Both faults sit on
    // the third line, hence "bad.rec:3: ".
    const std::vector<Case> cases = {
        {"truncated", "R: 1 06\nI: 3 3a5e c17b\nE: 000000.000000 12 01 00", "bad.rec:3: "},
        {"malformed", "R: 1 06\nI: 3 3a5e c17b\nE: 000000.000000 2 01\n", "bad.rec:3: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the program is started.
        std::ofstream(temp / "bad.rec", std::ios::binary | std::ios::trunc) << c.text;
        // A scenario names its recording relative to its own folder.
        std::ofstream(temp / "s.json") << R"({"replay": "bad.rec", "steps": [{"wait": 10}]})";
        // The first two runs name the recording on the command line, the third reaches it through
        // the scenario. Only the third passes --record, so it is the one that gives the out.rec
        // check below its weight.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--replay", (temp / "bad.rec").string(), "--dump"},
              std::vector<std::string>{"--replay", (temp / "bad.rec").string(), "--list"},
              std::vector<std::string>{"--headless", "--scenario", (temp / "s.json").string(),
                                       "--record", (temp / "out.rec").string()}}) {
            const Outcome o = Tool(args, temp);
            EXPECT_EQ(o.status, 2);
            EXPECT_EQ(o.out, "");
            EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
            // Exactly one newline means a one-line message: a second diagnostic would fail here.
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
            EXPECT_FALSE(std::filesystem::exists(temp / "out.rec"));
        }
    }
    const Outcome missing = Tool({"--replay", (temp / "none.rec").string(), "--dump"}, temp);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the recording"), std::string::npos) << missing.err;
    // Nothing is created for a --record whose folder is missing.
    const Outcome unwritable =
        Tool({"--dump", "--simulate", "--record", (temp / "no" / "x.rec").string()}, temp);
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_NE(unwritable.err.find("cannot write the recording"), std::string::npos);
}

TEST(BugReport, AgainstTheSimulatorHoldsEverythingItSaysAndNothingIsLeftBehind) {
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "report.txt").string();
    const Outcome o =
        Tool({"--bug-report", file, "--simulate", "--record", (temp / "r.rec").string()}, temp);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("serial number"), std::string::npos) << o.out;
    const std::string text = Slurp(file);
    // Each part is searched for from the start of the report, so the order of sections is not
    // checked. Where a heading and the next line share one string, as in "== Versions\nkorvex-tool
    // 1.", they must be adjacent.
    for (const char* part :
         {"SERIAL NUMBER", "== Versions\nkorvex-tool 1.", "\nQt 6.", "\nhidapi ", "\nkernel ",
          "== Desktop session\nXDG_SESSION_TYPE", "== --list (exit status 0)\nPATH",
          "sim:shifter0  main (0xC17B)  729K117B000123", "== --dump --json (exit status 0)\n{",
          "\"serial\": \"729K117B000123\"", "== udev rule\n", "== Shifter nodes\nsim:shifter0",
          "== Link recording", "\nI: 3 3a5e c17b\n", "\n#O: ", "== Diagnostic lines\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    // It runs --list and --dump itself.
    const Outcome refused = Tool({"--bug-report", file, "--dump", "--simulate"}, temp);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--bug-report"), std::string::npos) << refused.err;
}

// The report's top says what it holds: the recording named, or its own
// --dump's exchange.
TEST(BugReport, ItsTopSaysWhichRecordingItHolds) {
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "--record" : "no --record");
        const korvex::testing::TempFolder temp;
        const std::string file = (temp / "report.txt").string();
        const std::string recording = (temp / "r.rec").string();
        std::vector<std::string> args{"--bug-report", file, "--simulate"};
        if (record) args.insert(args.end(), {"--record", recording});
        const Outcome o = Tool(args, temp);
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string text = Slurp(file);
        const std::string top = text.substr(0, text.find("\n\n"));
        EXPECT_EQ(top.find("the last minute of the link recording " + recording + ";") !=
                      std::string::npos,
                  record)
            << top;
        EXPECT_EQ(
            top.find("what the link exchanged with the shifter for --dump") != std::string::npos,
            !record)
            << top;
    }
}

// A report that cannot be written whole is said to be so, status 1: no
// "Wrote", no file, no temporary one.
TEST(BugReport, OneThatCannotBeWrittenIsNotClaimed) {
    const korvex::testing::TempFolder temp;
    const std::string file = (temp / "report.txt").string();
    Outcome o;
    {
        const FileSizeLimit limit(kSmallFile);
        o = Tool({"--bug-report", file, "--simulate"}, temp);
    }
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("cannot write the bug report " + file), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("Wrote"), std::string::npos) << o.out;
    EXPECT_FALSE(std::filesystem::exists(file));
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".korvex-", 0), 0u) << entry.path();
    }
}

// An empty file named by --record holds no recording made before: the
// report records its own links into it and holds them.
TEST(BugReport, AnEmptyRecordFileTakesTheReportsOwnLinks) {
    const korvex::testing::TempFolder temp;
    const std::string recording = (temp / "r.rec").string();
    { std::ofstream create(recording); }
    const std::string file = (temp / "report.txt").string();
    const Outcome o = Tool({"--bug-report", file, "--simulate", "--record", recording}, temp);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(Slurp(recording).find("\nI: 3 3a5e c17b\n"), std::string::npos);
    const std::string text = Slurp(file);
    const std::size_t section = text.find("== Link recording " + recording);
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_NE(text.find("\nI: 3 3a5e c17b\n", section), std::string::npos) << text;
}

// A recording that cannot go on (here its file may grow no further) says so
// and where it stops; the program goes on.
TEST(RecordingProgram, ARecordingThatCannotGoOnSaysItStops) {
    const korvex::testing::TempFolder temp;
    const std::string recording = (temp / "r.rec").string();
    Outcome o;
    {
        const FileSizeLimit limit(kSmallFile);
        o = Tool({"--dump", "--simulate", "--record", recording}, temp);
    }
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Shifter\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("korvex-tool: the recording " + recording + " could not be written"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("it stops here"), std::string::npos) << o.err;
}

// A recording made before (the window's, say) is what the user gives
// --bug-report --record to attach: it goes in, and the file stays as it was,
// even while another korvex-tool still writes it.
TEST(BugReport, AttachesARecordingMadeBeforeAndLeavesItWhole) {
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse ? "being written" : "finished");
        const korvex::testing::TempFolder temp;
        const std::string session = (temp / "session.rec").string();
        ASSERT_EQ(Tool({"--dump", "--simulate", "--record", session}, temp).status, 0);
        const std::string before = Slurp(session);
        const std::string lastLine =
            before.substr(before.rfind('\n', before.size() - 2) + 1);  // its own time stamp
        const int fd = ::open(session.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (inUse) {
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        }

        const std::string report = (temp / "report.txt").string();
        const Outcome o = Tool({"--bug-report", report, "--simulate", "--record", session}, temp);
        ::close(fd);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Slurp(session), before);
        const std::string text = Slurp(report);
        EXPECT_NE(text.find("== Link recording " + session + ", its last minute\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\n" + lastLine), std::string::npos) << lastLine << "\n" << text;
    }
}

// A developer replays a bug report as it came: the recording it holds plays,
// its register replies included, whether --record named one or not.
TEST(BugReport, ReplaysAsItCame) {
    const korvex::testing::TempFolder temp;
    const std::string report = (temp / "report.txt").string();
    ASSERT_EQ(
        Tool({"--bug-report", report, "--simulate", "--record", (temp / "r.rec").string()}, temp)
            .status,
        0);
    const Outcome simulated = Tool({"--dump", "--simulate"}, temp);
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const Outcome replayed = Tool({"--replay", report, "--dump"}, temp);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, simulated.out);

    // The firmware the recording says, not the simulated memory's.
    std::string text = Slurp(report);
    const std::string firmwareReply = " 12 02 00 1a 10 02 01 ";
    const std::size_t at = text.find(firmwareReply);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, firmwareReply.size(), " 12 02 00 1a 10 07 05 ");
    std::ofstream(report, std::ios::binary | std::ios::trunc) << text;
    const Outcome edited = Tool({"--replay", report, "--dump"}, temp);
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_NE(edited.out.find("firmware        5.7\n"), std::string::npos) << edited.out;

    // Made without --record, it keeps its own --dump's exchange, which
    // replays to that dump.
    const std::string bare = (temp / "bare.txt").string();
    ASSERT_EQ(Tool({"--bug-report", bare, "--simulate"}, temp).status, 0);
    EXPECT_NE(
        Slurp(bare).find("\n== Link recording kept in memory by the report, its last minute\n"),
        std::string::npos);
    const Outcome own = Tool({"--replay", bare, "--dump"}, temp);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, simulated.out);
}

// A recording never goes over a file the same command reads or writes, under
// whatever name: the user's calibration file or recording stays as it was.
TEST(RecordingProgram, NeverWritesOverAFileTheCommandUses) {
    const korvex::testing::TempFolder temp;
    namespace fs = std::filesystem;
    const Outcome saved = Tool({"--simulate", "--save", (temp / "cal.json").string()}, temp);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string calibration = Slurp((temp / "cal.json").string());
    // An empty baseline would make the comparisons after each case below prove very little.
    ASSERT_NE(calibration, "");
    const Outcome recorded =
        Tool({"--simulate", "--dump", "--record", (temp / "r.rec").string()}, temp);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string recording = Slurp((temp / "r.rec").string());
    fs::create_symlink(temp / "r.rec", temp / "link.rec");

    // The first two cases aim --record at a calibration file in use, once spelled with an extra
    // "." in its path. The other three aim an output at the recording being replayed, with
    // link.rec as one of the two names, so comparing path strings alone would not catch them.
    const std::vector<std::string> cases[] = {
        {"--simulate", "--restore", (temp / "cal.json").string(), "--record",
         (temp / "." / "cal.json").string()},
        {"--simulate", "--save", (temp / "cal.json").string(), "--record",
         (temp / "cal.json").string()},
        {"--replay", (temp / "r.rec").string(), "--save", (temp / "link.rec").string()},
        {"--replay", (temp / "link.rec").string(), "--dump", "--record", (temp / "r.rec").string()},
        {"--replay", (temp / "r.rec").string(), "--bug-report", (temp / "link.rec").string()},
    };
    for (const auto& args : cases) {
        // Reads the second and fourth arguments, so every case needs at least four.
        SCOPED_TRACE(args[1] + " " + args[3]);
        const Outcome o = Tool(args, temp);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_EQ(o.out, "");
        // The files are shared by all cases and not rebuilt, so damage done by one case also fails
        // those after it.
        EXPECT_EQ(Slurp((temp / "cal.json").string()), calibration);
        EXPECT_EQ(Slurp((temp / "r.rec").string()), recording);
        // is_symlink looks at the link itself. A file renamed over link.rec would leave r.rec
        // intact, yet be caught here.
        EXPECT_TRUE(fs::is_symlink(temp / "link.rec"));
    }
}

// Standard input and output are files like any other: a recording into the
// calibration a restore reads, or into what --save writes, is refused before
// anything is touched.
TEST(RecordingProgram, StandardInputAndOutputAreCheckedAgainstTheRecording) {
    using namespace std::chrono_literals;
    const korvex::testing::TempFolder temp;
    namespace fs = std::filesystem;
    ASSERT_EQ(Tool({"--simulate", "--save", (temp / "cal.json").string()}, temp).status, 0);
    const std::string calibration = Slurp((temp / "cal.json").string());
    ASSERT_NE(calibration, "");
    ASSERT_EQ(Tool({"--simulate", "--dump", "--record", (temp / "r.rec").string()}, temp).status,
              0);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* name;  // the output goes to name.out
        fs::path input;    // standard input
        const char* err;
    };
    const Case cases[] = {
        {"restore from the recording's file",
         {"--simulate", "--restore", "-", "--record", (temp / "cal.json").string()},
         "restore",
         temp / "cal.json",
         "standard input is the file --record names"},
        {"save into the recording's file",
         {"--simulate", "--save", "-", "--record", (temp / "save.out").string()},
         "save",
         "/dev/null",
         "standard output is the file --record names"},
        {"save into the replayed file",
         {"--replay", (temp / "replay.out").string(), "--save", "-"},
         "replay",
         "/dev/null",
         "standard output is the file --replay names"},
        {"a report into the recording's file",
         {"--simulate", "--bug-report", "-", "--record", (temp / "report.out").string()},
         "report",
         "/dev/null",
         "--bug-report names the recording's file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{KORVEX_TOOL_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        korvex::testing::Process p(argv, {}, temp.Path(), c.name, c.input);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(p.Wait(30s), 2) << p.Err();
        EXPECT_NE(p.Err().find(c.err), std::string::npos) << p.Err();
        EXPECT_EQ(Slurp((temp / "cal.json").string()), calibration);
    }
}

// A recording goes into a regular file only: a FIFO nobody reads would
// block the program before it starts, a device or a folder takes no file.
TEST(RecordingProgram, IsRefusedIntoWhatIsNoRegularFile) {
    using namespace std::chrono_literals;
    const korvex::testing::TempFolder temp;
    namespace fs = std::filesystem;
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    fs::create_directory(temp / "folder");
    for (const fs::path& target : {temp / "fifo", temp / "folder", fs::path("/dev/null")}) {
        SCOPED_TRACE(target.string());
        korvex::testing::Process p(
            {KORVEX_TOOL_PATH, "--simulate", "--dump", "--record", target.string()}, {},
            temp.Path(), "program");
        ASSERT_TRUE(p.Started());
        const auto status = p.Wait(10s);
        if (!status) {
            p.Signal(SIGKILL);
            p.Wait(10s);
        }
        ASSERT_TRUE(status) << "the program waits on the recording's open";
        EXPECT_EQ(*status, 2) << p.Err();
        EXPECT_EQ(p.Out(), "");
        EXPECT_NE(p.Err().find("is not a regular file"), std::string::npos) << p.Err();
    }
    EXPECT_TRUE(fs::is_fifo(temp / "fifo"));
}

// A recording larger than a report reads of it: its end is attached, read
// from the end, with the reason it is cut, and the report still replays.
TEST(BugReport, AttachesTheEndOfALargeRecordingAndSaysItIsCut) {
    const korvex::testing::TempFolder temp;
    const std::string small = (temp / "small.rec").string();
    ASSERT_EQ(Tool({"--dump", "--simulate", "--record", small}, temp).status, 0);
    // The simulated shifter's link header, then 100 s of status reports, one
    // a millisecond (the fastest a shifter sends: a faster flood overruns the
    // replay's input ring on a loaded machine and drops the register replies
    // the dump waits for), each with a comment line, so that its last minute
    // is more than a report reads: some 25 MB.
    const std::string recorded = Slurp(small);
    const std::size_t identity = recorded.find("\nI: ");
    ASSERT_NE(identity, std::string::npos);
    std::string text = recorded.substr(0, recorded.find('\n', identity + 1) + 1);
    char line[96];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "E: %06d.%06d 12 01 00 00 7f 74 80 73 80 73 80 73 %02x\n",
                      i / 1000, (i % 1000) * 1000, i % 256);
        text += line;
        text += "# " + std::string(200, 'n') + "\n";
    }
    const std::string big = (temp / "big.rec").string();
    std::ofstream(big, std::ios::binary) << text;

    const std::string report = (temp / "report.txt").string();
    const Outcome o = Tool({"--bug-report", report, "--simulate", "--record", big}, temp);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string written = Slurp(report);
    EXPECT_LT(written.size(), std::size_t{9} << 20);
    EXPECT_NE(written.find("# korvex-tool: the recording is longer than a bug report reads of it"),
              std::string::npos)
        << written.substr(0, 4000);
    // Its last report is there, its first is not.
    EXPECT_NE(written.find(" 80 73 80 73 9f\n"), std::string::npos);  // report 99999
    EXPECT_EQ(written.find("E: 000000.000000 12 01 00 00 7f 74 80 73 80 73 80 73 00\n"),
              std::string::npos);
    const Outcome replayed = Tool({"--replay", report, "--dump"}, temp);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(Slurp(big), text) << "the recording attached is never written";
}

// The report goes where a calibration file would: through a symbolic link to
// its target, and never over what is not a regular file, which is refused
// before anything is run.
TEST(BugReport, IsWrittenAsSafelyAsACalibrationFile) {
    const korvex::testing::TempFolder temp;
    namespace fs = std::filesystem;
    const fs::path fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path target = temp / "target.txt";
    { std::ofstream(target) << "old\n"; }
    const fs::path link = temp / "link.txt";
    fs::create_symlink(target, link);
    fs::create_directory(temp / "folder");
    const fs::path readOnly = temp / "kept.txt";
    { std::ofstream(readOnly) << "kept\n"; }
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path forced = temp / "forced.txt";
    { std::ofstream(forced) << "old\n"; }
    fs::permissions(forced, fs::perms::owner_read);

    struct Case {
        const char* what;
        fs::path path;
        bool force;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"a FIFO", fifo, false, 2, "is not a regular file"},
        {"a folder", temp / "folder", false, 2, "is a folder"},
        {"a missing folder", temp / "none" / "report.txt", false, 1, "cannot save into the folder"},
        {"a symbolic link", link, false, 0, ""},
        {"a read-only file", readOnly, false, 2, "is read-only; add --force to replace it"},
        {"a read-only file, --force", forced, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--bug-report", c.path.string(), "--simulate"};
        if (c.force) args.push_back("--force");
        const Outcome o = Tool(args, temp);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.status != 0) {
            EXPECT_NE(o.err.find("cannot write the bug report"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
            // Refused or failed before the shifter was asked.
            EXPECT_EQ(o.out, "");
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Slurp(readOnly.string()), "kept\n");
    EXPECT_NE(Slurp(forced.string()).find("korvex-tool bug report"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(Slurp(target.string()).find("korvex-tool bug report"), std::string::npos);
    // No temporary file left behind.
    for (const auto& entry : fs::directory_iterator(temp.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".korvex-", 0), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace korvex::app
