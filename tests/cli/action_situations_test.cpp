// Each terminal action in every situation a user meets: no shifter, several,
// an unknown --device, a shifter that does not answer or goes away while it
// is read, one this user may not open. Each row checks the exit status, both
// outputs, the files left behind and what the shifter was sent.
#include <filesystem>

#include "cli/calibration_file.h"
#include "cli_fixture.h"
#include "link/link_limits.h"
#include "link/shifter_contract.h"
#include "support/faulty_hosts.h"

namespace korvex::cli::testing {
namespace {

using ::korvex::testing::DeniedHost;
using ::korvex::testing::UnplugMidReadHost;

// Runs the four terminal actions in-process, through ParseCliRequest and RunCliRequest, against
// simulated shifters or a host that fails. A Row names the situation; RunRow sets it up, adds the
// row's extra arguments and leaves the texts in the fixture's out and err, where CheckOutputs
// compares them. The shifters stay in the fixture, so a test can afterwards count the reports they
// received and look at what they store. Each action derives its own class from Situations and so
// gets its own table of rows. RunRow comes before the checks and runs once per test, as it does
// not empty out and err first.
enum class Where { NoShifter, One, Two, Silent, UnplugsMidRead, Denied };

// The expected results belong to one action, not to the situation alone: Silent is status 0 for
// --list, which still prints a line, and 1 for --dump.
struct Row {
    const char* name;
    Where where;
    std::vector<std::string> extra;  // after the action's own arguments
    int status;
    const char* err;  // a part of standard error; "" : it stays empty
    const char* out;  // a part of standard output; "" : it stays empty
};

// GoogleTest finds this through the argument's namespace and names the row in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
// The name becomes the last part of the test's name, so it must be unique within a suite and made
// of letters and digits, without spaces or dashes.
std::string RowName(const ::testing::TestParamInfo<Row>& p) { return p.param.name; }

// Reports that change what a shifter stores.
std::size_t StoreReports(sim::SimulatedShifter& s) {
    std::size_t n = 0;
    for (const auto& r : s.Received()) {
        // The size is checked first because byte 1, which holds the report's class, is read next.
        // The comparison adds 0 or 1 to the count.
        n += r.bytes.size() > 1 &&
             (r.bytes[1] == contract::cls::kRegisterWrite || r.bytes[1] == contract::cls::kCommit);
    }
    return n;
}

class Situations : public CliFixture, public ::testing::WithParamInterface<Row> {
protected:
    // Runs the action in the row's situation.
    int RunRow(std::vector<std::string> args) {
        const Row& row = GetParam();
        // Rows that need no faulty host run on the fixture's own. Both faulty hosts are locals of
        // this function, so they live until RunCliRequest has returned.
        HidHost* on = &host;
        DeniedHost denied;
        // Wraps the fixture's host, so a shifter put there by Add() is also found through this
        // one.
        UnplugMidReadHost unplugging(host);
        switch (row.where) {
            case Where::NoShifter:
                break;
            case Where::One:
                Add();
                break;
            case Where::Two: {
                Add();
                sim::ShifterConfig second;
                // A serial other than the default one, so that output can show which of the two
                // was read: the rows expect 729K117B000999 for this one and 729K117B000123 for the
                // first.
                second.serial = 117250999;
                Add(second);
                break;
            }
            case Where::Silent:
                Add()->SetDropReplies(true);
                // The fixture runs on real time, so its usual 2000 ms would be spent waiting for
                // replies that never come. It must be set before the context below takes it.
                timeoutMs = 150;
                break;
            case Where::UnplugsMidRead:
                Add();
                on = &unplugging;
                break;
            case Where::Denied:
                // No shifter is added here, so the fixture's list stays empty and the loops over
                // it have nothing to check.
                on = &denied;
                break;
        }
        // The row's arguments go behind the action's own, then the program name goes in front:
        // --dump with --device sim:shifter1 becomes korvex-tool --dump --device sim:shifter1.
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        args.insert(args.begin(), "korvex-tool");
        CliContext context{*on, clock, nullptr, out, err, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/data";
        return RunCliRequest(ParseCliRequest(args), context);
    }

    void CheckOutputs(int status) {
        const Row& row = GetParam();
        EXPECT_EQ(status, row.status) << err.str();
        if (*row.err) {
            // The expected text may stand anywhere in the message, while the rfind from position 0
            // below matches only at the very start.
            EXPECT_NE(err.str().find(row.err), std::string::npos) << err.str();
            // One diagnostic, in the program's words.
            EXPECT_EQ(err.str().rfind("korvex-tool: ", 0), 0u) << err.str();
        } else {
            EXPECT_EQ(err.str(), "");
        }
        if (*row.out) {
            EXPECT_NE(out.str().find(row.out), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(out.str(), "");
        }
    }

    void CheckNothingStored() {
        // Looks at every shifter the fixture holds, so with two attached a write to the wrong one
        // is caught as well.
        for (const auto& s : shifters) EXPECT_EQ(StoreReports(*s), 0u);
    }

    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> names;
        // Not recursive: a backup deep inside the data folder shows up only as "data".
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        // The order of a directory iteration is unspecified; sorting lets the tests compare whole
        // lists and rely on the first name.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- --list ------------------------------------------------------------------

class List : public Situations {};

TEST_P(List, Situation) {
    CheckOutputs(RunRow({"--list"}));
    CheckNothingStored();
    // Listing reads the identity only.
    for (const auto& s : shifters) {
        for (const auto& r : s->Received()) EXPECT_EQ(r.bytes[1], contract::cls::kRegisterRead);
    }
}

// A shifter that is silent or may not be opened still gives status 0, with the reason in its line
// of the list. UnplugsMidRead prints the full line, because listing never asks for the stored
// values during which that shifter goes away.
INSTANTIATE_TEST_SUITE_P(
    Actions, List,
    ::testing::Values(
        Row{"NoShifter", Where::NoShifter, {}, 1, "no shifter found", ""},
        Row{"One",
            Where::One,
            {},
            0,
            "",
            "sim:shifter0  main (0xC17B)  729K117B000123  1.2       yes"},
        Row{"Two", Where::Two, {}, 0, "", "sim:shifter1  main (0xC17B)  729K117B000999"},
        Row{"DeviceOfTwo", Where::Two, {"--device", "sim:shifter1"}, 0, "", "sim:shifter1"},
        Row{"UnknownDevice",
            Where::One,
            {"--device", "sim:nothing"},
            1,
            "no shifter at sim:nothing",
            ""},
        Row{"Silent",
            Where::Silent,
            {},
            0,
            "",
            "sim:shifter0  -        -       -         no: the shifter at sim:shifter0 did not "
            "answer in time"},
        Row{"UnplugsMidRead", Where::UnplugsMidRead, {}, 0, "", "729K117B000123  1.2       yes"},
        Row{"Denied", Where::Denied, {}, 0, "", link_limits::kPermissionAdvice}),
    RowName);

// ---- --dump ------------------------------------------------------------------

class Dump : public Situations {};

TEST_P(Dump, Situation) {
    CheckOutputs(RunRow({"--dump"}));
    CheckNothingStored();
}

// Unlike --list, a dump needs exactly one readable shifter. Having to choose between two is status
// 2, a fault in the request; a shifter that is absent, silent, unplugged or denied is status 1.
INSTANTIATE_TEST_SUITE_P(
    Actions, Dump,
    ::testing::Values(
        Row{"NoShifter", Where::NoShifter, {}, 1, "no shifter found", ""},
        Row{"One", Where::One, {}, 0, "", "boundary_6_R    70"},
        Row{"Two",
            Where::Two,
            {},
            2,
            "several shifters are attached (sim:shifter0, sim:shifter1); pick one with --device "
            "PATH",
            ""},
        Row{"DeviceOfTwo", Where::Two, {"--device", "sim:shifter1"}, 0, "", "729K117B000999"},
        Row{"UnknownDevice",
            Where::One,
            {"--device", "sim:nothing"},
            1,
            "no shifter at sim:nothing (korvex-tool --list shows the attached ones)",
            ""},
        Row{"Silent", Where::Silent, {}, 1, "did not answer in time", ""},
        Row{"UnplugsMidRead", Where::UnplugsMidRead, {}, 1, "unplugged", ""},
        Row{"Denied", Where::Denied, {}, 1, link_limits::kPermissionAdvice, ""},
        Row{"JsonSilent", Where::Silent, {"--json"}, 1, "did not answer in time", ""}),
    RowName);

// ---- --save ------------------------------------------------------------------

class Save : public Situations {};

TEST_P(Save, Situation) {
    // The target exists beforehand, so a failed row can show that it was left alone and a
    // successful one that it was replaced.
    Write(File("kept.json"), "the old file\n");
    const int status = RunRow({"--save", File("kept.json")});
    CheckOutputs(status);
    CheckNothingStored();
    // A failed save leaves the old file as it was and nothing else.
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"kept.json"});
    const std::string text = Read(File("kept.json"));
    if (GetParam().status == 0) {
        // The old text is not a calibration file, so parsing succeeds only if the new contents
        // arrived. The error string is fetched only when the assertion fails; on success the
        // variant does not hold one.
        const auto parsed = ParseCalibrationFile(text);
        ASSERT_TRUE(std::holds_alternative<CalibrationFile>(parsed))
            << std::get<std::string>(parsed);
    } else {
        EXPECT_EQ(text, "the old file\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Save,
    ::testing::Values(
        Row{"NoShifter", Where::NoShifter, {}, 1, "no shifter found", ""},
        Row{"One",
            Where::One,
            {},
            0,
            "",
            "Saved the calibration of the shifter 729K117B000123 at sim:shifter0 to "},
        Row{"Two", Where::Two, {}, 2, "pick one with --device PATH", ""},
        Row{"DeviceOfTwo",
            Where::Two,
            {"--device", "sim:shifter1"},
            0,
            "",
            "shifter 729K117B000999 at sim:shifter1"},
        Row{"UnknownDevice",
            Where::One,
            {"--device", "sim:nothing"},
            1,
            "no shifter at sim:nothing",
            ""},
        Row{"Silent", Where::Silent, {}, 1, "did not answer in time", ""},
        Row{"UnplugsMidRead", Where::UnplugsMidRead, {}, 1, "unplugged", ""},
        Row{"Denied", Where::Denied, {}, 1, link_limits::kPermissionAdvice, ""}),
    RowName);

// ---- --restore ---------------------------------------------------------------

class RestoreIn : public Situations {};

TEST_P(RestoreIn, Situation) {
    CalibrationFile f;
    f.productId = contract::kProductId;
    // The serial of the shifter that Add() makes by default. A file saved from a shifter with
    // another serial is refused.
    f.serial = 117250123;
    // The first value is 171 where the simulated shifter starts with 170, so h8[0] alone tells
    // whether the restore reached it.
    f.values.h8 = {171, 86, 150, 110, 70, 150, 110, 70};
    f.values.sequential = {168, 72};
    f.values.h8Gain = f.values.sequentialGain = 9;
    const std::string text = FormatCalibrationFile(f);
    Write(File("cal.json"), text);
    const int status = RunRow({"--restore", File("cal.json")});
    CheckOutputs(status);
    // A restore that writes first keeps the shifter's values in the data
    // folder; one refused before that leaves nothing but its file.
    if (GetParam().status == 0) {
        EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"cal.json", "data"}));
        int backups = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(File("data"))) {
            // Folders are visited too and add 0; only the backup file itself counts.
            backups += e.is_regular_file();
        }
        EXPECT_EQ(backups, 1);
    } else {
        const auto left = FilesLeft();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front(), "cal.json");
        // The second name can be the data folder, when the failure came after the backup was made.
        // "cal.json" sorts before "data", so it is first either way.
        EXPECT_LE(left.size(), 2u);
    }
    // Holds for every row: the file given to --restore is only read, whether or not the restore
    // succeeds.
    EXPECT_EQ(Read(File("cal.json")), text);
    if (GetParam().status != 0) {
        // Unplugged mid-read, the values went out before the read-back
        // that was to confirm them.
        if (GetParam().where != Where::UnplugsMidRead) {
            CheckNothingStored();
            for (const auto& s : shifters) EXPECT_EQ(s->Stored().h8[0], 170);
        }
    } else {
        EXPECT_EQ(shifters[0]->Stored().h8[0], 171);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RestoreIn,
    ::testing::Values(Row{"NoShifter", Where::NoShifter, {}, 1, "no shifter found", ""},
                      Row{"One", Where::One, {}, 0, "", "every value read back matches"},
                      Row{"Two", Where::Two, {}, 2, "pick one with --device PATH", ""},
                      Row{"UnknownDevice",
                          Where::One,
                          {"--device", "sim:nothing"},
                          1,
                          "no shifter at sim:nothing",
                          ""},
                      Row{"Silent", Where::Silent, {}, 1, "did not answer in time", ""},
                      Row{"UnplugsMidRead", Where::UnplugsMidRead, {}, 1, "unplugged", ""},
                      Row{"Denied", Where::Denied, {}, 1, link_limits::kPermissionAdvice, ""}),
    RowName);

}  // namespace
}  // namespace korvex::cli::testing
