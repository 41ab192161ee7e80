// The link session on its own (open, replies with a time-out, close as the
// dialog closes), the listing and dump, the choice of a shifter, and the
// command line of the actions.
#include "cli/safe_write.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"
#include "manual_ports/recording_diagnostics.h"
#include "session/link_session.h"
#include "support/faulty_hosts.h"

namespace korvex::cli::testing {
namespace {

using session::LinkSession;

// Shared by the tests that drive LinkSession directly and by those that go through Run. A test
// that opens paths[0] calls Add first, so that there is a simulated shifter to open.
class Session : public CliFixture {};

// The stored gain 0x0C is set in the simulated shifter, so its return in the second to last report
// shows that Close sends back the shifter's own value. The order matters: the gain report comes
// before the one that switches the mode off.
TEST_F(Session, CloseGivesBackTheStoredGainOfTheModeThenSwitchesTheModeOff) {
    sim::ShifterConfig config;
    config.sequentialMode = true;
    config.storedSequentialGain = 0x0C;
    auto shifter = Add(config);
    LinkSession s(host, clock, nullptr);
    ASSERT_TRUE(s.Open(paths[0])) << s.Error();
    ASSERT_TRUE(s.TakeOver()) << s.Error();
    EXPECT_TRUE(shifter->ModeSwitchOn());
    EXPECT_TRUE(s.SequentialMode());
    s.Close();
    EXPECT_FALSE(shifter->ModeSwitchOn());
    // A copy, so its size still holds the count from the first Close when the second one is
    // checked at the end.
    const auto received = shifter->Received();
    // Stops the test before size() - 2 could wrap round on a shorter list.
    ASSERT_GE(received.size(), 2u);
    const auto& restore = received[received.size() - 2].bytes;
    const auto& off = received.back().bytes;
    // Only the leading bytes are compared, so the rest of each report is left open. The fifth byte
    // is the stored gain, 0x0C.
    EXPECT_EQ((std::vector<std::uint8_t>(restore.begin(), restore.begin() + 5)),
              (std::vector<std::uint8_t>{1, 8, 0x2D, 1, 0x0C}));
    EXPECT_EQ((std::vector<std::uint8_t>(off.begin(), off.begin() + 3)),
              (std::vector<std::uint8_t>{1, 10, 0}));
    EXPECT_FALSE(s.IsOpen());
    s.Close();  // a second close sends nothing
    EXPECT_EQ(shifter->Received().size(), received.size());
}

// A session that lost no input report says nothing of a loss (--verbose and
// every bug report carry these lines).
TEST_F(Session, NoLossOfInputReportsNoLossLine) {
    Add();
    // Declared outside the inner block so that it outlives the session: lines logged while the
    // session is destroyed are still collected before Lines() is read.
    RecordingDiagnostics diag;
    {
        LinkSession s(host, clock, &diag);
        ASSERT_TRUE(s.Open(paths[0])) << s.Error();
        ASSERT_TRUE(s.ReadIdentity()) << s.Error();
        ASSERT_TRUE(s.TakeOver()) << s.Error();
        StoredSet stored;
        ASSERT_TRUE(s.ReadStored(stored)) << s.Error();
        // Writes back exactly what was just read, so the write path runs without changing the
        // stored values.
        ASSERT_TRUE(s.WriteStored(stored)) << s.Error();
        s.Close();
    }
    const std::vector<std::string> lines = diag.Lines();
    // Without this an empty log would pass the loop below without checking a line.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("input ring full"), std::string::npos) << line;
    }
}

// Listing may only read: each report the shifter received must carry the register read class in
// its second byte. A report that sets the gain or the mode would carry another class and fail
// here.
TEST_F(Session, IdentityOnlyLeavesTheModeAndGainAlone) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--list"}), 0) << err.str();
    for (const auto& r : shifter->Received()) {
        EXPECT_EQ(r.bytes[1], contract::cls::kRegisterRead) << "class " << int(r.bytes[1]);
    }
}

TEST_F(Session, SilentShifterTimesOutWithPlainWords) {
    auto shifter = Add();
    shifter->SetDropReplies(true);
    // The last argument is the reply time-out, kept short so the test ends soon. The limit of 1500
    // below is ten times these 150, which leaves room for a slow machine but still catches a wait
    // that does not end.
    LinkSession s(host, clock, nullptr, 150);
    const auto start = clock.TimeGetTime();
    EXPECT_FALSE(s.Open(paths[0]));
    EXPECT_LT(clock.TimeGetTime() - start, 1500u);
    // The error names the request that got no reply, here the product ID, and Open leaves the
    // session closed after it.
    EXPECT_NE(s.Error().find("did not answer in time (product ID)"), std::string::npos)
        << s.Error();
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(Session, UnplugDuringAWaitEndsIt) {
    auto shifter = Add();
    LinkSession s(host, clock, nullptr, 3000);
    ASSERT_TRUE(s.Open(paths[0]));
    // Replies are stopped only after Open has succeeded, so ReadIdentity cannot finish on an
    // answer. The error must then give the unplugging as the reason, not the time-out.
    shifter->SetDropReplies(true);
    host.Unplug(paths[0]);
    EXPECT_FALSE(s.ReadIdentity());
    EXPECT_NE(s.Error().find("unplugged"), std::string::npos) << s.Error();
}

TEST_F(Session, ListShowsEveryShifterAndTheFixWhenOneCannotBeOpened) {
    Add();
    sim::ShifterConfig second = sim::AlternativeProductConfig();
    // A serial of 0 is listed as "(none)", and major 3 with minor 7 as "3.7". The columns are
    // compared with their spacing, so a change of column width fails here too.
    second.serial = 0;
    second.firmwareMajor = 3;
    second.firmwareMinor = 7;
    Add(second);
    ASSERT_EQ(Run({"--list"}), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("sim:shifter0  main (0xC17B)         729K117B000123  1.2       yes"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("sim:shifter1  alternative (0xC19D)  (none)          3.7       yes"),
              std::string::npos)
        << text;

    ::korvex::testing::DeniedHost locked;
    std::ostringstream o, e;
    // Built by hand because this listing needs the denying host and its own output streams instead
    // of the fixture's.
    CliContext context{locked, clock, nullptr, o, e, "9.9.9", timeoutMs};
    // Backups go to this test's own folder, never the user's.
    context.dataHome = dir + "/data";
    // A shifter that is found but cannot be opened still counts as listed: the status is 0, and
    // its row tells the user what to do.
    EXPECT_EQ(RunCliRequest(ParseCliRequest({"korvex-tool", "--list"}), context), 0);
    EXPECT_NE(o.str().find("/dev/hidraw9"), std::string::npos);
    EXPECT_NE(o.str().find("no: install the udev rule"), std::string::npos) << o.str();
    EXPECT_NE(o.str().find("--print-udev-rule"), std::string::npos);
}

TEST_F(Session, SeveralShiftersNeedDeviceAndDevicePicksOne) {
    Add();
    sim::ShifterConfig second;
    second.serial = 117250999;
    // Makes the two shifters differ in a stored value, so "odd_limit 200" in the dump proves that
    // the second one was read.
    second.storedH8[0] = 200;
    Add(second);
    // Two shifters and no --device is a usage error, status 2. A --device that matches no shifter
    // is status 1, as when none is connected. Both spellings, with a space and with "=", are used
    // here.
    EXPECT_EQ(Run({"--dump"}), 2);
    EXPECT_NE(err.str().find("pick one with --device"), std::string::npos) << err.str();
    ASSERT_EQ(Run({"--dump", "--device", "sim:shifter1"}), 0) << err.str();
    EXPECT_NE(out.str().find("odd_limit       200"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("path            sim:shifter1"), std::string::npos);
    EXPECT_EQ(Run({"--dump", "--device=sim:nothing"}), 1);
    EXPECT_NE(err.str().find("no shifter at sim:nothing"), std::string::npos);
}

TEST_F(Session, NoShifterIsStatus1) {
    EXPECT_EQ(Run({"--dump"}), 1);
    EXPECT_NE(err.str().find("no shifter found"), std::string::npos);
    EXPECT_EQ(Run({"--list"}), 1);
}

// The arguments leave out the program name, which the loop puts in front. The message is a part of
// the expected error, not the whole text. args must not be empty, since the failure text prints
// args[0].
struct BadCommandLine {
    std::vector<std::string> args;
    const char* message;
};

// The --seconds rows sit just outside the range: 0 and 3601 around 1 to 3600, then a fraction and
// a negative number. The value must come back in the message as it was typed.
TEST(CliOptions, MisusedOptionsAreUsageErrors) {
    const std::vector<BadCommandLine> rows{
        {{"--list", "--dump"},
         "one of --list, --dump, --save, --restore, --backups and --games-see at a time"},
        {{"--games-see", "--dump"}, "--games-see and --dump cannot go together"},
        {{"--dump", "--json", "--save", "f"}, "--dump and --save cannot go together"},
        {{"--save"}, "--save needs a FILE"},
        {{"--restore", "--force"}, "--restore needs a FILE"},
        {{"--list", "--json"}, "--json goes with --dump"},
        {{"--dump", "--force"}, "--force goes with --restore"},
        {{"--device", "/dev/hidraw1"}, "--device goes with"},
        {{"--json"}, "--json goes with --dump"},
        {{"--seconds", "5"}, "--seconds goes with --games-see"},
        {{"--dump", "--seconds", "5"}, "--seconds goes with --games-see"},
        {{"--games-see", "--seconds", "0"}, "from 1 to 3600, not \"0\""},
        {{"--games-see", "--seconds", "3601"}, "from 1 to 3600, not \"3601\""},
        {{"--games-see", "--seconds", "2.5"}, "from 1 to 3600, not \"2.5\""},
        {{"--games-see", "--seconds", "-1"}, "from 1 to 3600, not \"-1\""},
        {{"--games-see", "--seconds"}, "--seconds needs a N"},
        {{"--games-see", "--seconds", "2", "--seconds", "3"}, "--seconds given twice"},
        {{"--games-see", "--game-fault", "upside"}, "wrong, missing, neutral or none, not"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args{"korvex-tool"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRequest r = ParseCliRequest(args);
        EXPECT_NE(r.error.find(row.message), std::string::npos) << row.args[0] << ": " << r.error;
    }
}

TEST(CliOptions, ActionsAndTheirValues) {
    // The "=" form keeps everything after the sign as the file name, including the space in "a
    // b.json", while --device takes the next argument.
    CliRequest r = ParseCliRequest(
        {"korvex-tool", "--simulate", "--restore=a b.json", "--force", "--device", "/dev/hidraw3"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.action, Action::Restore);
    EXPECT_EQ(r.file, "a b.json");
    EXPECT_EQ(r.device, "/dev/hidraw3");
    EXPECT_TRUE(r.force && r.simulate);
    // Without an action the window starts; the headless runner's arguments
    // are its own.
    EXPECT_EQ(ParseCliRequest({"korvex-tool", "--simulate"}).action, Action::None);
    // With --headless present, --dump is neither taken as an action nor reported as an error.
    r = ParseCliRequest({"korvex-tool", "--headless", "--dump"});
    EXPECT_EQ(r.action, Action::None);
    EXPECT_TRUE(r.error.empty());
}

// Covers a replacement that works and two writes that must fail: one below a missing folder, and
// one whose target is the folder itself.
TEST_F(Session, SafeWriteReplacesWholeFilesAndLeavesNoTemporaryBehind) {
    const std::string path = File("cal.json");
    Write(path, "old contents");
    EXPECT_TRUE(WriteFileSafely(path, "new").Ok());
    EXPECT_EQ(Read(path), "new");
    // A folder that does not exist: the failure is named, nothing appears.
    EXPECT_FALSE(WriteFileSafely(File("no/such/cal.json"), "x").Ok());
    EXPECT_FALSE(WriteFileSafely(dir + "/", "x").Ok());
    // Exactly one entry, cal.json, may remain. A leftover temporary file or a newly made "no"
    // folder would raise the count to 2.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

// A save that cannot be written is a failure of the action, status 1, and not a usage error,
// status 2.
TEST_F(Session, SaveIntoAMissingFolderFailsAndSaysWhere) {
    Add();
    EXPECT_EQ(Run({"--save", File("missing/cal.json")}), 1);
    EXPECT_NE(err.str().find("cannot save"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace korvex::cli::testing
