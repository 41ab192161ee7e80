// The parts of the desktop HID host that need no device: node names, path
// dedupe, the rescan fallback, the udev rule and the command line.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/kept_diagnostics.h"
#include "app/stream_diagnostics.h"
#include "hidraw/device_monitor.h"
#include "hidraw/hidapi_host.h"
#include "hidraw/udev_rule.h"
#include "manual_ports/recording_diagnostics.h"
#include "support/temp_folder.h"

namespace korvex {
namespace {

// Feeds the host helpers literal strings, scripted scans and times passed as plain numbers, so the
// expected results do not depend on a shifter being plugged in. Most groups are tables: a row
// holds one input and the result it must give, and a loop or a run of checks compares them. Where
// the file system matters, the test names its own root: NodeIdentityTest builds a small sysfs tree
// in the temporary directory, and SourceFile finds the source tree to compare the shipped rule
// with the built-in text. The last groups cover command line parsing and the folding of diagnostic
// lines, both of which return text that is compared exactly or in part.
TEST(HidrawNodeName, AcceptsOnlyHidrawNodes) {
    struct Row {
        const char* path;
        const char* node;  // nullptr: refused
    };
    // The path has to match as a whole, not only by its beginning. "/dev/hidraw1/../sda" starts
    // like a node yet leads to /dev/sda, and "/dev/hidraw1x" has a letter after its number. A
    // number is required; two digits are accepted and seven are refused, while the exact limit
    // between them is not pinned here.
    const Row rows[] = {
        {"/dev/hidraw0", "hidraw0"},
        {"/dev/hidraw12", "hidraw12"},
        {"/dev/hidraw", nullptr},
        {"/dev/null", nullptr},
        {"/dev/hidraw1/../sda", nullptr},
        {"/tmp/hidraw1", nullptr},
        {"dev/hidraw1", nullptr},
        {"/dev/hidraw1x", nullptr},
        {"/dev/hidraw1234567", nullptr},
        {"sim:shifter0", nullptr},
        {"", nullptr},
    };
    for (const Row& r : rows) {
        const auto got = hid::HidrawNodeName(r.path);
        if (r.node) {
            // ASSERT rather than EXPECT, because reading *got from an empty optional is undefined.
            // The first wrongly refused row therefore ends the whole test.
            ASSERT_TRUE(got.has_value()) << r.path;
            EXPECT_EQ(*got, r.node);
        } else {
            EXPECT_FALSE(got.has_value()) << r.path;
        }
    }
}

TEST(HidapiHost, RefusesNonHidrawPathsWithoutTouchingThem) {
    hid::HidapiHost host;
    // Three different wrong inputs: a device that exists but is no hidraw node, a directory, and a
    // name that is no file path. Each must come back with an error text but without the permission
    // flag, so a refused path can be told apart from a node the user may not open.
    for (const char* path : {"/dev/null", "/tmp", "sim:shifter0"}) {
        const HidOpenResult r = host.Open(path);
        EXPECT_EQ(r.device, nullptr) << path;
        EXPECT_FALSE(r.permissionDenied) << path;
        EXPECT_FALSE(r.error.empty()) << path;
    }
}

TEST(HidapiHost, EnumeratingAnAbsentDeviceGivesNothing) {
    hid::HidapiHost host;
    // An id pair no device uses (the shifter itself may well be plugged in).
    EXPECT_TRUE(host.Enumerate(0xFFFF, 0xFFFE).empty());
}

TEST(DedupePaths, KeepsTheFirstOfEachPathInOrder) {
    const auto out = hid::DedupePaths({{"/dev/hidraw3", 1, 2},
                                       {"/dev/hidraw1", 1, 2},
                                       {"/dev/hidraw3", 1, 2},
                                       {"/dev/hidraw1", 1, 2},
                                       {"/dev/hidraw2", 1, 2}});
    // Five entries shrink to three in the order 3, 1, 2, the order in which each path was first
    // seen. Sorting first and dropping equal neighbours would give 1, 2, 3 and fail. The size is
    // asserted because the next lines index into the result.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].path, "/dev/hidraw3");
    EXPECT_EQ(out[1].path, "/dev/hidraw1");
    EXPECT_EQ(out[2].path, "/dev/hidraw2");
}

TEST(NodeSetWatcher, ReportsAChangeOfTheSetOnly) {
    const std::string a1 = "/dev/hidraw1 /sys/devices/x/0003:3A5E:C17B.0001/hidraw/hidraw1";
    const std::string a2 = "/dev/hidraw2 /sys/devices/y/0003:3A5E:C17B.0002/hidraw/hidraw2";
    // Same path as a1, but a different kernel number: .0003 instead of .0001. Only the part after
    // the space shows that the device was replaced.
    const std::string b1 = "/dev/hidraw1 /sys/devices/x/0003:3A5E:C17B.0003/hidraw/hidraw1";
    std::vector<std::vector<std::string>> scans = {
        {a1},              // first scan: recorded, no change
        {a1},              // same
        {a1, a2},          // plugged
        {a2, a1},          // same set, other order
        {a2, a2, a1},      // repeats
        {a2, b1},          // replugged between two scans onto the same path
        {a2},              // unplugged
        {"/dev/hidraw3"},  // swapped at once
        {},
    };
    // One answer for each scan above, in the same order. In the eighth scan one entry is swapped
    // for another, so the count stays at one and comparing sizes alone would miss it. The last
    // scan is empty, which counts as a set like any other: going from one node to none is a
    // change.
    const bool expected[] = {false, false, true, false, false, true, true, true, true};
    std::size_t next = 0;
    // The lambda hands out the next scripted scan on each call, so a Poll must scan exactly once
    // and the constructor not at all. An extra call would shift every later answer and finally
    // index past the end of the vector.
    hid::NodeSetWatcher watcher([&] { return scans[next++]; });
    for (std::size_t i = 0; i < scans.size(); ++i) {
        EXPECT_EQ(watcher.Poll(), expected[i]) << "scan " << i;
    }
}

// The watch on the nodes' folder: a change seen only when a hidraw node
// came, went, was renamed or changed its mode; another file's change wakes
// it but is no change; a quiet folder leaves it asleep.
TEST(NodeFolderMonitor, SeesHidrawNodesComeAndGoAndNothingElse) {
    namespace fs = std::filesystem;
    const testing::TempFolder temp;
    const fs::path dir = temp.Path();
    auto monitor = hid::NodeFolderMonitor::Create(dir.string());
    ASSERT_TRUE(monitor);
    const auto readable = [&] {
        pollfd p{monitor->Fd(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool wakes, change;
    } steps[] = {
        {"nothing", [] {}, false, false},
        {"a node comes", [&] { std::ofstream(dir / "hidraw3") << ""; }, true, true},
        {"another file", [&] { std::ofstream(dir / "tty9") << ""; }, true, false},
        {"the node's mode", [&] { fs::permissions(dir / "hidraw3", fs::perms::owner_read); }, true,
         true},
        {"renamed onto another number", [&] { fs::rename(dir / "hidraw3", dir / "hidraw4"); }, true,
         true},
        {"the other file goes", [&] { fs::remove(dir / "tty9"); }, true, false},
        {"the node goes", [&] { fs::remove(dir / "hidraw4"); }, true, true},
        {"quiet again", [] {}, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(readable(), step.wakes);
        EXPECT_EQ(monitor->Drain(), step.change);
        EXPECT_FALSE(readable());  // all taken
    }
}

TEST(NodeFolderMonitor, AFolderThatIsNotThereGivesNone) {
    const testing::TempFolder temp;
    EXPECT_FALSE(hid::NodeFolderMonitor::Create((temp.Path() / "missing").string()));
}

// A sysfs tree of its own: class/hidraw/hidraw0 links to the device the
// kernel made for the node, as on a real machine.
class NodeIdentityTest : public ::testing::Test {
protected:
    // mkdtemp writes the chosen name over the six X characters, which is why it gets the string's
    // own buffer. On failure root stays empty; fatal assertions cannot be used in a constructor,
    // so the test body checks for this.
    NodeIdentityTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvex-sys-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. remove_all
    // deletes a symlink itself and does not follow it.
    ~NodeIdentityTest() override {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    // Makes hidraw0 belong to the HID device with this kernel number.
    void Plug(int hidNumber) {
        namespace fs = std::filesystem;
        // Pass a single digit: three zeros are put in front, so 1 becomes "0001" as in a
        // four-character kernel number, while 10 would become "00010".
        const fs::path device = fs::path(root) / "devices/pci0000:00/usb1/1-1/1-1:1.0" /
                                ("0003:3A5E:C17B.000" + std::to_string(hidNumber)) /
                                "hidraw/hidraw0";
        fs::create_directories(device);
        fs::create_directories(fs::path(root) / "class/hidraw");
        const fs::path link = fs::path(root) / "class/hidraw/hidraw0";
        // On the first call there is no link yet, which is not an error here. Later calls must
        // remove the old link, since a symlink cannot be created over an existing name. The
        // earlier device's directory stays in the tree; only the link's target tells which device
        // owns hidraw0.
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_directory_symlink(device, link);
    }
    // Empty when the temporary directory could not be made.
    std::string root;
};

TEST_F(NodeIdentityTest, TellsAReplugOntoTheSamePathApart) {
    // With an empty root, Plug would build its tree relative to the working directory, so the test
    // stops here instead.
    ASSERT_FALSE(root.empty());
    // Unresolvable: the path stands for itself.
    EXPECT_EQ(hid::NodeIdentity("/dev/hidraw0", root), "/dev/hidraw0");
    EXPECT_EQ(hid::NodeIdentity("sim:shifter0", root), "sim:shifter0");

    Plug(1);
    const std::string first = hid::NodeIdentity("/dev/hidraw0", root);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check. The identity is the path, a space, and then the resolved device.
    EXPECT_EQ(first.rfind("/dev/hidraw0 ", 0), 0u) << first;
    EXPECT_NE(first.find("0003:3A5E:C17B.0001/hidraw/hidraw0"), std::string::npos) << first;
    // Asking again without a replug must give the same text; otherwise a watcher comparing such
    // strings would see a change at every scan.
    EXPECT_EQ(hid::NodeIdentity("/dev/hidraw0", root), first);

    Plug(2);
    const std::string second = hid::NodeIdentity("/dev/hidraw0", root);
    // The path asked for is still /dev/hidraw0, and only the target of the class link has moved,
    // so the difference has to come from the resolved part.
    EXPECT_NE(second, first);
    EXPECT_NE(second.find("0003:3A5E:C17B.0002/hidraw/hidraw0"), std::string::npos) << second;
}

TEST(UdevDaemonRunning, FollowsTheControlSocket) {
    EXPECT_FALSE(hid::UdevDaemonRunning("/nonexistent/udev/control"));
    // The root directory is no socket, so the answer rests on the path existing and not on its
    // type or on a daemon replying.
    EXPECT_TRUE(hid::UdevDaemonRunning("/"));
}

// Returns the whole file, or an empty string when it cannot be opened: inserting from an unopened
// stream adds no characters. Callers must check for empty, as no error is raised.
std::string SourceFile(const std::string& relative) {
    // Run by hand: this file lives in tests/hid of the source tree.
    const char* dir = std::getenv("KORVEX_SOURCE_DIR");
    // The three parent_path calls strip the file name, then hid, then tests. If __FILE__ is the
    // relative tests/hid/host_pieces_test.cpp, the root becomes empty and the file is looked up
    // from the working directory.
    const std::filesystem::path root =
        dir ? std::filesystem::path(dir)
            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(UdevRule, InstalledFileIsTheTextTheProgramPrints) {
    const std::string file = SourceFile("res/" + std::string(hid::kUdevRuleFileName));
    ASSERT_FALSE(file.empty()) << "res/ not found; set KORVEX_SOURCE_DIR to the source tree";
    // The texts are compared byte for byte, line ends included, so a change to one must be made to
    // the other as well.
    EXPECT_EQ(file, hid::kUdevRule);
}

// The rule is checked by searching its text, not by running udev. The last check compares file
// names as text, the way udev orders its rule files: "70-" sorts before "73-" at the second
// character, and "100-" would too, because 1 comes before 7.
TEST(UdevRule, GrantsTheSeatUserOnlyAndMatchesTheShifter) {
    const std::string rule(hid::kUdevRule);
    EXPECT_NE(rule.find("SUBSYSTEM==\"hidraw\""), std::string::npos);
    // udev compares sysfs attributes as text: the hex must be lower case.
    EXPECT_NE(rule.find("ATTRS{idVendor}==\"3a5e\""), std::string::npos);
    EXPECT_NE(rule.find("ATTRS{idProduct}==\"c17b\""), std::string::npos);
    EXPECT_NE(rule.find("TAG+=\"uaccess\""), std::string::npos);
    // Neither word may appear anywhere in the rule text, not even in a comment, because the whole
    // string is searched. Setting a mode or group could open the node to users other than the one
    // at the seat.
    EXPECT_EQ(rule.find("MODE"), std::string::npos);
    EXPECT_EQ(rule.find("GROUP"), std::string::npos);
    // The uaccess tag only works from a file sorting before 73-seat-late.
    EXPECT_LT(std::string(hid::kUdevRuleFileName), std::string("73-seat-late.rules"));
}

struct CommandLineRow {
    // The first element is the program path, as in argv.
    std::vector<std::string> args;
    bool skipSeq;
};

TEST(CommandLine, SkipSeqIsAnyArgumentSpelledExactly) {
    const CommandLineRow rows[] = {
        {{"korvex-tool"}, false},
        {{"korvex-tool", "-skipseq"}, true},
        {{"korvex-tool", "--verbose", "-skipseq", "--simulate"}, true},
        {{"-skipseq"}, true},  // the program path counts too
        {{"korvex-tool", "-SKIPSEQ"}, false},
        {{"korvex-tool", "-SkipSeq"}, false},
        {{"korvex-tool", "-skipseqx"}, false},
        {{"korvex-tool", "--skipseq"}, false},
        {{"korvex-tool", "skipseq"}, false},
        {{"korvex-tool", " -skipseq"}, false},
        {{"korvex-tool", "-skipse"}, false},
    };
    // The second check ties the error to the row: no error if -skipseq was recognised or if only
    // the program path was given. This holds because the true rows contain nothing but known
    // options; a new row mixing -skipseq with an unknown option would need a check of its own.
    for (const auto& r : rows) {
        const app::CommandLine cl = app::ParseCommandLine(r.args);
        std::string joined;
        for (const auto& a : r.args) joined += a + " ";
        EXPECT_EQ(cl.skipSeq, r.skipSeq) << joined;
        // Any other spelling is an option the program does not know.
        EXPECT_EQ(cl.error.empty(), r.skipSeq || r.args.size() == 1) << joined;
    }
}

TEST(CommandLine, OptionsOfTheDesktopProgram) {
    auto cl = app::ParseCommandLine(
        {"korvex-tool", "--simulate", "--verbose", "--scale", "1.5", "-skipseq"});
    EXPECT_TRUE(cl.simulate);
    EXPECT_TRUE(cl.verbose);
    EXPECT_TRUE(cl.skipSeq);
    ASSERT_TRUE(cl.scale.has_value());
    EXPECT_DOUBLE_EQ(*cl.scale, 1.5);
    EXPECT_TRUE(cl.error.empty());

    // The joined form with "=" must parse like the form with a separate value. Each call returns a
    // fresh result, so nothing is left over from the options above.
    cl = app::ParseCommandLine({"korvex-tool", "--scale=2"});
    ASSERT_TRUE(cl.scale.has_value());
    EXPECT_DOUBLE_EQ(*cl.scale, 2.0);

    // --demo switches on simulation by itself but leaves sequential mode off; that has to be asked
    // for.
    cl = app::ParseCommandLine({"korvex-tool", "--demo"});
    EXPECT_TRUE(cl.demo);
    EXPECT_TRUE(cl.simulate);
    EXPECT_FALSE(cl.sequential);

    // Sequential mode of the simulated shifter, alone or with the demo.
    cl = app::ParseCommandLine({"korvex-tool", "--sequential"});
    EXPECT_TRUE(cl.sequential);
    EXPECT_TRUE(cl.simulate);
    EXPECT_FALSE(cl.demo);
    EXPECT_TRUE(cl.error.empty());
    cl = app::ParseCommandLine({"korvex-tool", "--demo", "--sequential"});
    EXPECT_TRUE(cl.sequential);
    EXPECT_TRUE(cl.demo);

    // None of these three may end the parsing early: all three flags are set, and it is left to
    // the caller to decide which to act on.
    cl = app::ParseCommandLine({"korvex-tool", "--print-udev-rule", "--help", "--version"});
    EXPECT_TRUE(cl.printUdevRule);
    EXPECT_TRUE(cl.help);
    EXPECT_TRUE(cl.version);
}

TEST(CommandLine, UnknownOptionsAreUsageErrorsNamingTheNearestOne) {
    struct Row {
        std::vector<std::string> args;
        std::string error;  // a part of the error; empty: none
    };
    // The misspellings show that a suggestion depends on closeness: "-skipse" is one letter short
    // of a known option, while "--zzzzzz" resembles none and gets no hint. A bare word is reported
    // in other terms than an option. In the toolkit rows, "xcb" and ":1" belong to the option
    // before them and are no stray arguments, yet checking resumes afterwards, so "--bogus" is
    // still caught.
    const Row rows[] = {
        {{"korvex-tool", "--simualte"}, "unknown option \"--simualte\"; did you mean --simulate?"},
        {{"korvex-tool", "-skipse", "--verbose"}, "did you mean -skipseq?"},
        {{"korvex-tool", "--verbose", "x"}, "unexpected argument \"x\""},
        {{"korvex-tool", "--zzzzzz"}, "unknown option \"--zzzzzz\"\n"},
        {{"korvex-tool", "-skipseq", "--scale", "2"}, ""},
        // Qt's own options, with their values, are the toolkit's.
        {{"korvex-tool", "-platform", "offscreen", "-style=fusion", "-reverse"}, ""},
        {{"korvex-tool", "--platform", "xcb", "-display", ":1"}, ""},
        {{"korvex-tool", "--platform", "xcb", "--bogus"}, "unknown option \"--bogus\""},
    };
    for (const auto& r : rows) {
        const auto cl = app::ParseCommandLine(r.args);
        // Rows without an error need a branch of their own, because searching for an empty string
        // succeeds in any text.
        if (r.error.empty()) {
            EXPECT_EQ(cl.error, "") << r.args[1];
        } else {
            // "\n" marks the end: no suggestion follows.
            EXPECT_NE((cl.error + "\n").find(r.error), std::string::npos) << cl.error;
        }
    }
    // Both cases of the short letter mean version; -v is not short for --verbose.
    for (const char* v : {"-v", "-V", "--version"}) {
        EXPECT_TRUE(app::ParseCommandLine({"korvex-tool", v}).version) << v;
    }
}

TEST(VerboseLines, RepeatsAreFoldedAndEveryLineIsStamped) {
    app::FoldedLines lines;
    std::string out;
    out += lines.Add("g=9, m_gain=9999\n", 5);
    // Ten equal lines, at 40, 80 and so on up to 400. The first is written at once and the other
    // nine are only counted. The count comes out when a different line arrives, stamped with 400,
    // the time of the last repeat, and not with the time of the new line.
    for (std::uint64_t t = 40; t <= 400; t += 40)
        out += lines.Add("skip input due to intensity change!\n", t);
    out += lines.Add("g=8, m_gain=9\n", 1234567);
    // Text without a line feed gets one in the output, and is still recognised as a repeat the
    // second time.
    out += lines.Add("no line feed", 1234568);
    out += lines.Add("no line feed", 1234569);
    // No different line follows the last repeat, so its count would be lost without the flush.
    // Flushing clears it, which is why a second flush returns nothing.
    out += lines.Flush();
    EXPECT_EQ(out,
              "       5 ms  g=9, m_gain=9999\n"
              "      40 ms  skip input due to intensity change!\n"
              "     400 ms  ... repeated 9 times\n"
              " 1234567 ms  g=8, m_gain=9\n"
              " 1234568 ms  no line feed\n"
              " 1234569 ms  ... repeated 1 times\n");
    EXPECT_EQ(lines.Flush(), "");
}

// The window keeps the last minute of its diagnostic lines for a bug report
// (folded as --verbose folds them) and still passes each one on.
TEST(VerboseLines, TheWindowKeepsTheLastMinuteAndPassesEveryLineOn) {
    RecordingDiagnostics behind;
    app::KeptDiagnostics kept(behind);
    // The times are given by hand. The newest line is at 61001, so the minute reaches back to 1001
    // and the line at 1000 just falls out. The two "skip" lines are folded into one line and a
    // count.
    kept.Keep("first\n", 1000);
    kept.Keep("skip\n", 30000);
    kept.Keep("skip\n", 30040);
    // The bell character has to come out as readable text, so that a pasted report holds no
    // control characters.
    kept.Keep("bell \x07\n", 61001);
    EXPECT_EQ(kept.LastMinute(),
              "   30000 ms  skip\n"
              "   30040 ms  ... repeated 1 times\n"
              "   61001 ms  bell \\u0007\n")
        << "a line of more than a minute before the newest is gone";
    // This route both keeps the line and hands it on. The receiver gets it unchanged, without
    // stamp or folding.
    kept.OutputDebugString("passed on\n");
    EXPECT_EQ(behind.Lines().back(), "passed on\n");
    EXPECT_NE(kept.LastMinute().find("passed on"), std::string::npos);
}

TEST(CommandLine, BadScaleIsRefusedInPlainWords) {
    // A missing value, text, trailing text, an empty value, zero and a negative number are all
    // refused. "nan" and "inf" need care because common number parsers accept them. The 100
    // exceeds the upper limit, which lies somewhere above the accepted 2 and below the 9 refused
    // in the headless test.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"korvex-tool", "--scale"},
             {"korvex-tool", "--scale", "abc"},
             {"korvex-tool", "--scale", "1.5x"},
             {"korvex-tool", "--scale", ""},
             {"korvex-tool", "--scale", "0"},
             {"korvex-tool", "--scale", "-1"},
             {"korvex-tool", "--scale", "nan"},
             {"korvex-tool", "--scale", "inf"},
             {"korvex-tool", "--scale=100"},
         }) {
        const auto cl = app::ParseCommandLine(args);
        EXPECT_FALSE(cl.error.empty()) << args.back();
        // The scale stays unset on an error, so the 1.5 read from "1.5x" cannot slip through.
        EXPECT_FALSE(cl.scale.has_value()) << args.back();
    }
}

TEST(CommandLine, HeadlessTakesEverythingAfterItAndTheSharedFlagsBeforeIt) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> runner;  // what the runner is given
    };
    // Arguments after --headless are passed on as written, and the shared flags given before it
    // are put in front in a fixed order: -skipseq, --scale, --verbose. So "--scale=2 --verbose
    // -skipseq --simulate --headless" becomes "-skipseq --scale=2 --verbose"; --simulate is not
    // handed on. A scale with a separate value is rewritten as one word. A -skipseq that already
    // stands after --headless is not added a second time.
    const Case cases[] = {
        // The runner judges its own arguments.
        {{"korvex-tool", "--headless", "--scenario", "a.json", "--scale", "bad"},
         {"--scenario", "a.json", "--scale", "bad"}},
        {{"korvex-tool", "--verbose", "--headless", "--scenario", "a.json"},
         {"--verbose", "--scenario", "a.json"}},
        {{"korvex-tool", "-skipseq", "--headless", "--scenario", "a.json"},
         {"-skipseq", "--scenario", "a.json"}},
        {{"korvex-tool", "--headless", "-skipseq", "--scenario", "a.json"},
         {"-skipseq", "--scenario", "a.json"}},
        // The program path counts for -skipseq, as for the window.
        {{"-skipseq", "--headless", "--scenario", "a.json"}, {"-skipseq", "--scenario", "a.json"}},
        {{"korvex-tool", "--scale", "1.5", "--headless", "--scenario", "a.json"},
         {"--scale=1.5", "--scenario", "a.json"}},
        {{"korvex-tool", "--scale=2", "--verbose", "-skipseq", "--simulate", "--headless"},
         {"-skipseq", "--scale=2", "--verbose"}},
        // Handed on first: a runner option without its value still has none.
        {{"korvex-tool", "--verbose", "--headless", "--scenario"}, {"--verbose", "--scenario"}},
        // Given on both sides: the runner sees both and refuses the repeat.
        {{"korvex-tool", "--scale", "1.5", "--headless", "--scale", "2"},
         {"--scale=1.5", "--scale", "2"}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const auto cl = app::ParseCommandLine(c.args);
        EXPECT_TRUE(cl.headless) << joined;
        EXPECT_TRUE(cl.error.empty()) << joined;
        // Compares the whole list, so the order and the absence of duplicates are part of the
        // contract.
        EXPECT_EQ(cl.headlessArgs, c.runner) << joined;
    }
    // A bad shared value before --headless is the program's own error.
    EXPECT_FALSE(
        app::ParseCommandLine({"korvex-tool", "--scale", "9", "--headless", "--scenario", "a"})
            .error.empty());
}

}  // namespace
}  // namespace korvex
