// Saving and restoring a calibration through the command line, and every
// file that restore must refuse without writing anything.
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/calibration_file.h"
#include "cli_fixture.h"
#include "link/shifter_contract.h"
#include "session/link_session.h"
#include "support/faulty_hosts.h"

namespace korvex::cli::testing {
namespace {

using Json = nlohmann::ordered_json;

// Report classes that change what the shifter stores.
bool IsStoreReport(const sim::ReceivedReport& r) {
    // The class is the second byte of a report, so the size is tested first: a report of one byte
    // or none counts as no store report instead of being read past its end.
    return r.bytes.size() > 1 &&
           (r.bytes[1] == contract::cls::kRegisterWrite || r.bytes[1] == contract::cls::kCommit);
}

// Counts over everything the shifter has received since it was added, so the number means
// something only against a count taken earlier in the same test.
std::size_t StoreReports(sim::SimulatedShifter& s) {
    std::size_t n = 0;
    for (const auto& r : s.Received()) n += IsStoreReport(r);
    return n;
}

// The analog mode is not compared here, so a true result says nothing about it. Tests that care
// read it from the JSON dump.
bool SameStored(const sim::StoredValues& a, const sim::StoredValues& b) {
    return a.h8 == b.h8 && a.sequential == b.sequential && a.h8Gain == b.h8Gain &&
           a.sequentialGain == b.sequentialGain;
}

class Restore : public CliFixture {};

TEST_F(Restore, SaveChangeRestoreGivesBackExactlyTheSavedValues) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0) << err.str();
    // A copy of what the shifter itself holds, not of what the file says, so the comparison after
    // the restore doesn't depend on the file being right.
    const auto saved = shifter->Stored();

    // Another calibration goes in, as a calibration in the window would leave.
    {
        // The session lives in its own block so that it is destroyed before the next Run opens the
        // same shifter.
        session::LinkSession s(host, clock, nullptr);
        ASSERT_TRUE(s.Open(paths[0]) && s.TakeOver());
        StoredSet other;
        // These values and the ones below all differ from the saved ones (170 against 180, 168
        // against 160, gains 9 against 10 and 11, analog off against on), so a restore that left
        // one out would show.
        other.h8 = {180, 90, 140, 100, 60, 140, 100, 60};
        other.sequential = {160, 80};
        other.h8Gain = 0x0A;
        other.sequentialGain = 0x0B;
        other.analogModeOn = true;
        ASSERT_TRUE(s.WriteStored(other));
    }
    // Without this check a restore that wrote nothing would pass as well.
    ASSERT_FALSE(SameStored(shifter->Stored(), saved));

    ASSERT_EQ(Run({"--restore", File("cal.json")}), 0) << err.str();
    EXPECT_TRUE(SameStored(shifter->Stored(), saved));
    // Read back by a fresh session, not only by the shifter's own record.
    ASSERT_EQ(Run({"--dump", "--json"}), 0) << err.str();
    const Json dumped = Json::parse(out.str());
    const Json file = Json::parse(Read(File("cal.json")));
    // Takes in the analog mode and the serial, which SameStored leaves out. The gains and
    // boundaries are compared as whole objects, so a field present on one side alone fails too.
    for (const char* key : {"h8", "sequential", "gains", "analog_mode", "serial_value"}) {
        EXPECT_EQ(dumped[key], file[key]) << key;
    }
    // The link ends as the dialog ends it: mode switched off.
    EXPECT_FALSE(shifter->ModeSwitchOn());
}

TEST_F(Restore, SavedFileCarriesVersionProductSerialFirmwareAndTool) {
    Add();
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0) << err.str();
    const Json j = Json::parse(Read(File("cal.json")));
    EXPECT_EQ(j["format_version"], 1);
    EXPECT_EQ(j["product"], "main");
    // The serial as a number, beside the text form in "serial". This is the field the refusal and
    // --force tests change to stand for another shifter.
    EXPECT_EQ(j["serial_value"], 117250123u);
    EXPECT_EQ(j["firmware"], "1.2");
    EXPECT_EQ(j["saved_by"], "korvex-tool 9.9.9");
    EXPECT_EQ(j["h8"]["odd_limit"], 170);
    EXPECT_EQ(j["h8"]["boundary_6_R"], 70);
    EXPECT_EQ(j["sequential"]["down"], 168);
    // Nothing but the file is left in its folder.
    int entries = 0;
    // The iterator doesn't descend and skips the dot entries, so a temporary file left beside
    // cal.json would make the count 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

// One way to spoil a good file. The function gets its own copy of the parsed file, so an edit
// can't leak into the next row; rows that spoil the text itself ignore that copy.
struct RefusedFile {
    const char* name;
    std::function<std::string(Json)> make;  // the file's text, from a good file
    const char* message;                    // part of what the user is told
};

TEST_F(Restore, RefusedFilesWriteNothingAndExitWithStatus2) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("good.json")}), 0) << err.str();
    // The "truncated" row captures this text by reference, so it has to outlive the table of rows.
    const std::string goodText = Read(File("good.json"));
    const Json good = Json::parse(goodText);

    const std::vector<RefusedFile> rows{
        {"other product",
         [](Json j) {
             // The "product_id" field still names the main product, so the refusal has to come
             // from the product's name.
             j["product"] = "alternative";
             return j.dump();
         },
         "calibration of the alternative product, but the shifter at sim:shifter0 is the main"},
        {"value above its range",
         [](Json j) {
             // 256 is the first value that doesn't fit a byte. Narrowed without a check it would
             // become 0 and look like a legal value.
             j["h8"]["boundary_3_5"] = 256;
             return j.dump();
         },
         "h8.boundary_3_5 is 256, outside 0..255"},
        {"negative value",
         [](Json j) {
             // Narrowed to a byte, -1 would turn into 255, which is inside the range.
             j["gains"]["sequential"] = -1;
             return j.dump();
         },
         "gains.sequential is -1, outside 0..255"},
        {"value not a whole number",
         [](Json j) {
             // Cut to a whole number this would be 72, exactly the saved value, so a silent
             // conversion would go unnoticed.
             j["sequential"]["up"] = 72.5;
             return j.dump();
         },
         "sequential.up is not a whole number"},
        {"value missing",
         [](Json j) {
             j["h8"].erase("even_limit");
             return j.dump();
         },
         "h8.even_limit is missing"},
        {"unknown format version",
         [](Json j) {
             j["format_version"] = 2;
             return j.dump();
         },
         "format version 2 is not known to this korvex-tool"},
        {"not a calibration file",
         [](Json j) {
             j["format"] = "something else";
             return j.dump();
         },
         "is not a korvex-tool calibration"},
        {"truncated", [&goodText](Json) { return goodText.substr(0, goodText.size() / 2); },
         ": expected "},
        {"empty", [](Json) { return std::string(); }, "the file is empty"},
        {"malformed", [](Json) { return std::string("{\"format\": korvex}"); },
         "line 1, column 12: expected a value"},
        // Values the window would never store.
        {"boundaries out of order",
         [](Json j) {
             // The odd-gear boundaries must fall by at least 10 from 1-3 to 3-5 to 5-7. With 3-5
             // at 110, both edits break that: 1-3 needs 120 or more and 5-7 needs 100 or less. The
             // message expected is the one about 5-7.
             j["h8"]["boundary_1_3"] = 20;
             j["h8"]["boundary_5_7"] = 240;
             return j.dump();
         },
         "H8 boundary 5-7 is 240, where the fine-tune keeps it at least 10 and at least 10 below "
         "boundary 3-5 (110)"},
        {"a typo of 15 for 150",
         [](Json j) {
             // Inside 0..255, so the range check lets it through; it is the order that refuses it,
             // since 1-3 must lie in 120..245 while 3-5 is 110.
             j["h8"]["boundary_1_3"] = 15;
             return j.dump();
         },
         "boundary 1-3 is 15, where the fine-tune keeps it at least 10 above boundary 3-5 (110) "
         "and at most 245"},
        {"odd limit below the even limit",
         [](Json j) {
             // The even limit may be at most the odd limit less 10, here 0, yet at least 10, so no
             // even limit would fit an odd limit of 10.
             j["h8"]["odd_limit"] = 10;
             j["h8"]["even_limit"] = 200;
             return j.dump();
         },
         "H8 even limit is 200, where the fine-tune keeps it at least 10 and at least 10 below "
         "the odd limit (10)"},
        {"limits closer than 10",
         [](Json j) {
             // The edge of the rule: 95 is 9 above the even limit of 86, and 96 would be the
             // lowest odd limit accepted.
             j["h8"]["odd_limit"] = 95;
             return j.dump();
         },
         "odd limit is 95, where the fine-tune keeps it at most 245 and at least 10 above the "
         "even limit (86)"},
        {"sequential boundaries in the wrong order",
         [](Json j) {
             // Down must be at least up plus 10, here 110, so 50 is refused although both values
             // fit a byte.
             j["sequential"]["down"] = 50;
             j["sequential"]["up"] = 100;
             return j.dump();
         },
         "sequential down is 50, where the fine-tune keeps it at most 245 and at least 10 above "
         "up (100)"},
        {"a stored gain that is no gain code",
         [](Json j) {
             // 250 passes the 0..255 check, so this row reaches the separate check against the
             // gain table.
             j["gains"]["h8"] = 250;
             return j.dump();
         },
         "gains.h8 is 250, which is not a gain code of the shifter's gain table"},
        {"another serial without --force",
         [](Json j) {
             j["serial_value"] = 4242;
             return j.dump();
         },
         "add --force"},
    };
    // Taken once, before the loop: as no row may write, the same baseline holds for all of them.
    const auto before = shifter->Stored();
    const std::size_t storesBefore = StoreReports(*shifter);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Write(File("bad.json"), row.make(good));
        EXPECT_EQ(Run({"--restore", File("bad.json")}), 2);
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
        // The count also catches a write of the values already stored, which the comparison of
        // stored values below can't see.
        EXPECT_EQ(StoreReports(*shifter), storesBefore);
        EXPECT_TRUE(SameStored(shifter->Stored(), before));
    }
    // --force takes another shifter's file, never values out of order.
    Json outOfOrder = good;
    // The serial is still the shifter's own, so --force has nothing to excuse here, and 20 is
    // below the 120 that boundary 3-5 asks for.
    outOfOrder["h8"]["boundary_1_3"] = 20;
    Write(File("bad.json"), outOfOrder.dump());
    EXPECT_EQ(Run({"--restore", File("bad.json"), "--force"}), 2);
    EXPECT_NE(err.str().find("boundary 1-3 is 20"), std::string::npos) << err.str();
    EXPECT_EQ(StoreReports(*shifter), storesBefore);
    // A file that is not there at all.
    EXPECT_EQ(Run({"--restore", File("missing.json")}), 2);
    EXPECT_NE(err.str().find("cannot be read: "), std::string::npos) << err.str();
#if !defined(_WIN32)  // the system's words
    EXPECT_NE(err.str().find("cannot be read: No such file"), std::string::npos) << err.str();
#endif
    EXPECT_EQ(StoreReports(*shifter), storesBefore);
}

TEST_F(Restore, AnotherSerialWarnsAndGoesOnWithForce) {
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0);
    Json j = Json::parse(Read(File("cal.json")));
    j["serial_value"] = 4242;
    // Differs from the saved 150, so the stored value proves the file went in, and lies within
    // 120..245, so the order check accepts it.
    j["h8"]["boundary_1_3"] = 155;
    Write(File("other.json"), j.dump());
    EXPECT_EQ(Run({"--restore", File("other.json"), "--force"}), 0) << err.str();
    EXPECT_NE(err.str().find("warning"), std::string::npos);
    // The H8 values are in device order: odd limit, even limit, then boundary 1-3 at index 2.
    EXPECT_EQ(shifter->Stored().h8[2], 155);
}

// A field no calibration file holds (a typo, a newer program's) is not
// read: named in a warning, or with --strict refused before anything is
// written. Known fields the file may leave out stay fine.
TEST_F(Restore, UnknownFieldsAreNamedAndRefusedWithStrict) {
    // A null field name decides the expected outcome as well as the message: with --strict such a
    // row ends with status 0, the others with 2.
    struct Row {
        const char* name;
        std::function<void(Json&)> edit;
        const char* field;  // the name the message gives; nullptr: no warning
    };
    const std::vector<Row> rows{
        {"top level", [](Json& j) { j["colour"] = "red"; }, "\"colour\""},
        {"a typo in h8", [](Json& j) { j["h8"]["boundry_1_3"] = 150; }, "\"h8.boundry_1_3\""},
        {"in sequential", [](Json& j) { j["sequential"]["middle"] = 1; }, "\"sequential.middle\""},
        {"in gains", [](Json& j) { j["gains"]["reverse"] = 9; }, "\"gains.reverse\""},
        {"a control byte in its name", [](Json& j) { j["a\x1b[2Jb"] = 1; }, "\"a\\u001b[2Jb\""},
        {"informational fields left out",
         [](Json& j) {
             // The product name and the serial's number stay in the file; restore matches the
             // shifter by those.
             j.erase("product_id");
             j.erase("serial");
         },
         nullptr},
    };
    auto shifter = Add();
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0) << err.str();
    const Json good = Json::parse(Read(File("cal.json")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json j = good;
        j["h8"]["boundary_1_3"] = 155;
        row.edit(j);
        // Indented, so that the fields stand on lines of their own and the line number in the
        // warning has something to point at.
        Write(File("edited.json"), j.dump(2));
        // Counted anew for each row, because the restores at the end of the previous row did
        // write.
        const std::size_t storesBefore = StoreReports(*shifter);
        EXPECT_EQ(Run({"--restore", File("edited.json"), "--strict"}), row.field ? 2 : 0)
            << err.str();
        if (row.field) {
            EXPECT_NE(err.str().find(std::string("unknown field ") + row.field), std::string::npos)
                << err.str();
            EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
            EXPECT_EQ(StoreReports(*shifter), storesBefore);
        }
        // Without --strict the rest of the file goes in, with the word said.
        ASSERT_EQ(Run({"--restore", File("cal.json")}), 0) << err.str();
        // Back at 150 before the run without --strict, so the 155 afterwards can come from that
        // run alone. The row without an unknown field has already stored 155 under --strict.
        ASSERT_EQ(shifter->Stored().h8[2], 150);
        EXPECT_EQ(Run({"--restore", File("edited.json")}), 0) << err.str();
        EXPECT_EQ(shifter->Stored().h8[2], 155);
        if (row.field) {
            EXPECT_NE(err.str().find("warning: " + File("edited.json") + ", line "),
                      std::string::npos)
                << err.str();
            EXPECT_NE(err.str().find(std::string("unknown field ") + row.field + ", not read"),
                      std::string::npos)
                << err.str();
        } else {
            EXPECT_EQ(err.str(), "");
        }
    }
    EXPECT_EQ(Run({"--dump", "--strict"}), 2);
    EXPECT_NE(err.str().find("--strict goes with --restore"), std::string::npos) << err.str();
}

// Every value the restore writes is read back and compared: a shifter that
// keeps any one of them wrong is named with that value, status 1.
TEST_F(Restore, ValueTheShifterDoesNotKeepIsNamedWithStatus1) {
    using contract::reg::kAnalogMode, contract::reg::kH8Calibration, contract::reg::kH8Gain,
        contract::reg::kSeqCalibration, contract::reg::kSeqGain;
    using ::korvex::testing::MisstoringHost;
    // The function wraps the fixture's host in one that keeps a single byte wrong. Its second
    // template argument is that byte's place in the write report, where data starts at 4: for H8,
    // 7 is the fourth value, boundary 3-5. The wrong values expected differ from the right ones in
    // the lowest bit, as 110 and 111 do.
    struct Case {
        std::function<std::unique_ptr<HidHost>(HidHost&)> misstoring;
        const char* says;
    };
    const Case cases[] = {
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kH8Calibration, 7>>(h); },
         "h8.boundary_3_5 is 111, expected 110"},
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kSeqCalibration, 4>>(h); },
         "sequential.down is 169, expected 168"},
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kSeqCalibration, 5>>(h); },
         "sequential.up is 73, expected 72"},
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kH8Gain, 4>>(h); },
         "gains.h8 is 8, expected 9"},
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kSeqGain, 4>>(h); },
         "gains.sequential is 8, expected 9"},
        {[](HidHost& h) { return std::make_unique<MisstoringHost<kAnalogMode, 4>>(h); },
         "analog_mode is on, expected off"},
    };
    Add();
    // Saved through the plain host, so the file holds the right values and the fault comes in with
    // the restore.
    ASSERT_EQ(Run({"--save", File("cal.json")}), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::unique_ptr<HidHost> misstoring = c.misstoring(host);
        std::ostringstream o, e;
        // Built by hand so that the request runs on the wrapping host. Its output goes to o and e,
        // not to the fixture's streams.
        CliContext context{*misstoring, clock, nullptr, o, e, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/data";
        const int status =
            RunCliRequest(ParseCliRequest({"korvex-tool", "--restore", File("cal.json")}), context);
        // Not the 2 of a refused file: this file is good and its values were sent, but the shifter
        // holds something else.
        EXPECT_EQ(status, 1);
        EXPECT_NE(e.str().find(c.says), std::string::npos) << e.str();
        EXPECT_EQ(o.str().find("matches"), std::string::npos) << o.str();
    }
}

// The analog mode of the file is what the shifter holds afterwards, either
// way round.
TEST_F(Restore, TheFilesAnalogModeIsWhatTheShifterHoldsAfterwards) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "analog on" : "analog off");
        sim::ShifterConfig config;
        // The shifter's byte runs the other way from the JSON field: 0 is on and 1 is off.
        config.analogMode = on ? 1 : 0;  // the shifter holds the other mode
        Add(config);
        // Each pass adds another shifter, so the runs name theirs with --device.
        const std::string device = paths.back();
        ASSERT_EQ(Run({"--device", device, "--save", File("cal.json")}), 0) << err.str();
        Json j = Json::parse(Read(File("cal.json")));
        // Makes sure the saved file holds the opposite mode, so the restore really has to change
        // it.
        ASSERT_EQ(j["analog_mode"], !on);
        j["analog_mode"] = on;
        Write(File("cal.json"), j.dump());
        ASSERT_EQ(Run({"--device", device, "--restore", File("cal.json")}), 0) << err.str();
        ASSERT_EQ(Run({"--device", device, "--dump", "--json"}), 0) << err.str();
        EXPECT_EQ(Json::parse(out.str())["analog_mode"], on);
    }
}

TEST_F(Restore, AlternativeProductRoundTripsWithItsOwnGainRegisters) {
    auto shifter = Add(sim::AlternativeProductConfig());
    ASSERT_EQ(Run({"--save", File("alt.json")}), 0) << err.str();
    Json j = Json::parse(Read(File("alt.json")));
    EXPECT_EQ(j["product"], "alternative");
    // Two different codes, so that gains written to each other's registers would show.
    j["gains"]["h8"] = 70;
    j["gains"]["sequential"] = 90;
    Write(File("alt.json"), j.dump());
    ASSERT_EQ(Run({"--restore", File("alt.json")}), 0) << err.str();
    EXPECT_EQ(shifter->Stored().h8Gain, 70);
    EXPECT_EQ(shifter->Stored().sequentialGain, 90);
}

}  // namespace
}  // namespace korvex::cli::testing
