// The dialog's side of the backups: what it reads for them, that a store
// without a backup sends nothing, and how a restore's read-back is judged.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/calibration_order.h"
#include "link/shifter_contract.h"
#include "support/shell_fixture.h"

namespace korvex::testing {
namespace {

// Stands in for the backup store and records what the dialog hands over. The tests steer it
// through its public fields: ok decides whether a backup succeeds, and previous is what a restore
// finds.
class FakeBackups final : public CalibrationBackups {
public:
    // The record is noted before ok is looked at, so kept counts the attempts, refused ones
    // included. An empty kept therefore means that the dialog did not ask for a backup at all. The
    // name and path are the same on each call, which lets the tests compare whole notes.
    BackupKept Keep(const ShifterRecord& held) override {
        kept.push_back(held);
        BackupKept k;
        k.ok = ok;
        k.name = "20261215T115000Z.json";
        k.where = "/data/backups/20261215T115000Z.json";
        if (!ok) k.problem = "cannot write /data/backups: Read-only file system";
        return k;
    }
    std::optional<BackupFound> Previous(const ShifterRecord&) override { return previous; }

    bool ok = true;
    std::vector<ShifterRecord> kept;
    // Empty unless a test fills it, so by default there is no earlier backup to restore.
    std::optional<BackupFound> previous;
};

// The class is the second byte of a report. The size test keeps shorter reports from being indexed
// past their end.
bool IsClass(const Report& b, std::uint8_t cls) { return b.size() > 1 && b[1] == cls; }
// A register read names its register in the third byte, right after the class.
bool Reads(const Report& b, std::uint8_t reg) {
    return IsClass(b, contract::cls::kRegisterRead) && b[2] == reg;
}
// Each match adds true as 1. The reports come in as a vector because TakeOutput empties the queue:
// a test that counts several kinds has to take the output once and count in that copy.
int CountOf(const std::vector<Report>& out, const std::function<bool(const Report&)>& what) {
    int n = 0;
    for (const Report& r : out) n += what(r);
    return n;
}

// The shifter's values as its replies give them.
constexpr std::array<std::uint8_t, 8> kHeldH8{170, 86, 150, 110, 70, 150, 110, 70};
// Sequential down comes first, then sequential up, the order in which the read-back notes below
// name them.
constexpr std::array<std::uint8_t, 2> kHeldSeq{168, 72};

// Puts the fake store behind the dialog and supplies the shifter's replies. In the helpers the
// inner Reply builds a report from code, status byte and data, and the outer one delivers it to
// the dialog.
class WindowBackupLogic : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The dialog gets the address of the fixture's member, so a test can still change ok or
        // previous later and the next store or restore sees it.
        D().SetBackups(&backups);
    }

    void ReplyH8Block(const std::array<std::uint8_t, 8>& h8) {
        Reply(Reply(0x7E, 0, {h8.begin(), h8.end()}));
    }
    void ReplySeqBlock(const std::array<std::uint8_t, 2>& seq) {
        Reply(Reply(0x86, 0, {seq[0], seq[1]}));
    }
    // The analog reply is inverted: data 0 means analog mode on, 1 means off. The analog reply
    // goes last.
    void ReplyGainsAndAnalog(std::uint8_t h8Gain, std::uint8_t seqGain, bool analogOn) {
        Reply(Reply(0x7C, 0, {h8Gain}));
        Reply(Reply(0x72, 0, {seqGain}));
        Reply(Reply(0x73, 0, {static_cast<std::uint8_t>(analogOn ? 0 : 1)}));
    }
    // Everything a link start reads, answered.
    void ReadEverything() {
        // The ID comes low byte first: 0x7B, 0xC1 is 0xC17B, the main product, whose reply codes
        // the helpers above use.
        Reply(Reply(0x00, 0x81, {0x7B, 0xC1}));
        // The serial number, also low byte first: 4B 18 FD 06 is 0x06FD184B, which is 117250123,
        // the serial expected in the kept record.
        Reply(Reply(0x0B, 0, {0x4B, 0x18, 0xFD, 0x06}));
        ReplyGainsAndAnalog(9, 9, false);
        // Has to come before the two block replies. Without a backup read outstanding, they would
        // be taken as answers to the dialog's own reads and would not fill Held().
        D().ReadHeldBlocks();
        ReplyH8Block(kHeldH8);
        ReplySeqBlock(kHeldSeq);
        // A failure here ends this helper but not the test that called it; the test runs on and
        // reports its own failures as well.
        ASSERT_TRUE(D().Held().Complete());
        // Drops the read requests, so that what a test takes next was caused by its own steps.
        TakeOutput();
    }

    FakeBackups backups;
};

// Replies are told apart by which read is outstanding, since both kinds carry the same codes. The
// first reply to each block after ReadHeldBlocks goes to Held(), the second to Values().
TEST_F(WindowBackupLogic, BlockReadsForTheBackupsDoNotReachTheDialogsValues) {
    CZentraGearShiftDlg& d = D();
    d.Steps().SetAdjust(true);  // a Skip would take an H8 block reply
    // Numbers unlike anything the shifter sends, so that a reply landing in the wrong place shows.
    d.Values().SetCalib({1, 2, 3, 4, 5, 6, 7, 8});
    d.Values().SetSeqBound({0, 0});
    d.ReadHeldBlocks();
    const auto out = TakeOutput();
    EXPECT_EQ(CountOf(out, [](const Report& r) { return Reads(r, contract::reg::kH8Calibration); }),
              1);
    EXPECT_EQ(
        CountOf(out, [](const Report& r) { return Reads(r, contract::reg::kSeqCalibration); }), 1);

    ReplyH8Block(kHeldH8);
    ReplySeqBlock(kHeldSeq);
    EXPECT_EQ(d.Values().Calib(), (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(d.Held().h8, (std::array<int, 8>{170, 86, 150, 110, 70, 150, 110, 70}));
    EXPECT_EQ(d.Held().sequential, (std::array<int, 2>{168, 72}));

    // The next replies answer the dialog's own reads (a Skip) and are its.
    ReplyH8Block(kHeldH8);
    ReplySeqBlock(kHeldSeq);
    EXPECT_EQ(d.Values().Calib()[2], 150);
    EXPECT_EQ(d.Values().SeqBound(), (std::array<int, 2>{168, 72}));
}

// Both passes use the same dialog, and a null pointer switches the backups off. The output is
// taken in each pass, so the reads of one do not count in the other.
TEST_F(WindowBackupLogic, TheLinkStartReadsTheBlocksOnlyWhenBackupsAreKept) {
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "with backups" : "without backups");
        D().SetBackups(keeps ? &backups : nullptr);
        D().LinkStart();
        const auto out = TakeOutput();
        EXPECT_EQ(
            CountOf(out, [](const Report& r) { return Reads(r, contract::reg::kH8Calibration); }),
            keeps ? 1 : 0);
        EXPECT_EQ(
            CountOf(out, [](const Report& r) { return Reads(r, contract::reg::kSeqCalibration); }),
            keeps ? 1 : 0);
    }
}

// ---- every store point: a backup first, or nothing sent ----------------------

struct StorePoint {
    // Also the suffix of the generated test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(CZentraGearShiftDlg&)> store;
    // Tells TheNextBackupKeepsWhatTheStoreWrote which block of the second backup must have changed
    // and which must still be as read.
    bool writesH8, writesSeq;  // the blocks it writes
};
// GoogleTest finds this by argument type and prints the case's name in failures instead of the
// bytes of the struct.
void PrintTo(const StorePoint& p, std::ostream* os) { *os << p.name; }

const StorePoint kStorePoints[] = {
    {"H8Calibration", [](CZentraGearShiftDlg& d) { d.StoreH8Calibration(); }, true, false},
    {"SequentialCalibration", [](CZentraGearShiftDlg& d) { d.StoreSequentialCalibration(); }, false,
     true},
    {"H8FineTune", [](CZentraGearShiftDlg& d) { d.ApplyH8FineTune(); }, true, false},
    {"SequentialFineTune", [](CZentraGearShiftDlg& d) { d.ApplySequentialFineTune(); }, false,
     true},
};

// Runs each rule below for calibration and fine-tune stores alike, so a new way to store needs
// just a row in kStorePoints to be held to all of them.
class StoreWithBackup : public WindowBackupLogic, public ::testing::WithParamInterface<StorePoint> {
protected:
    // A store's values, other than the shifter's.
    void PrepareStore() {
        // Every number differs from its counterpart in kHeldH8 and kHeldSeq, so a backup made from
        // the dialog's values instead of the shifter's fails the comparison.
        D().Values().SetCalib({180, 80, 160, 120, 75, 155, 115, 65});
        D().Values().SetSeqBound({160, 80});
        D().TuneEditor().MarkEdited();
        TakeOutput();
    }
    static int Commits(const std::vector<Report>& out) {
        return CountOf(out, [](const Report& r) { return IsClass(r, contract::cls::kCommit); });
    }
    static int Writes(const std::vector<Report>& out) {
        return CountOf(out,
                       [](const Report& r) { return IsClass(r, contract::cls::kRegisterWrite); });
    }
};

TEST_P(StoreWithBackup, KeptFirstThenWritten) {
    ReadEverything();
    PrepareStore();
    GetParam().store(D());
    const auto out = TakeOutput();
    EXPECT_EQ(Commits(out), 1);
    ASSERT_EQ(backups.kept.size(), 1u);
    // The values read from the shifter, not the 180, 80, ... that PrepareStore put in the dialog.
    EXPECT_EQ(backups.kept[0].h8, (std::array<int, 8>{170, 86, 150, 110, 70, 150, 110, 70}));
    EXPECT_EQ(backups.kept[0].sequential, (std::array<int, 2>{168, 72}));
    EXPECT_EQ(backups.kept[0].serial, 117250123u);
    EXPECT_EQ(D().BackupNote(), "Old values kept in backup 20261215T115000Z.json");
    EXPECT_FALSE(D().BackupProblem());
    EXPECT_FALSE(D().TuneEditor().Edited());
}

// What a store wrote is what the shifter holds from then on: the next
// store's backup keeps it, not the values read before.
TEST_P(StoreWithBackup, TheNextBackupKeepsWhatTheStoreWrote) {
    ReadEverything();
    PrepareStore();
    GetParam().store(D());
    TakeOutput();
    D().Values().SetCalib({182, 82, 162, 122, 77, 157, 117, 67});
    D().Values().SetSeqBound({162, 82});
    D().TuneEditor().MarkEdited();
    GetParam().store(D());
    ASSERT_EQ(backups.kept.size(), 2u) << D().BackupNote();
    EXPECT_EQ(backups.kept[1].h8, GetParam().writesH8
                                      ? (std::array<int, 8>{180, 80, 160, 120, 75, 155, 115, 65})
                                      : (std::array<int, 8>{170, 86, 150, 110, 70, 150, 110, 70}));
    EXPECT_EQ(backups.kept[1].sequential,
              GetParam().writesSeq ? (std::array<int, 2>{160, 80}) : (std::array<int, 2>{168, 72}));
}

TEST_P(StoreWithBackup, NothingIsSentWhenNoBackupCanBeKept) {
    ReadEverything();
    // Set after a complete read, so the refusal comes from the backup store and not from a value
    // still unread.
    backups.ok = false;
    PrepareStore();
    GetParam().store(D());
    const auto out = TakeOutput();
    EXPECT_EQ(Writes(out), 0);
    EXPECT_EQ(Commits(out), 0);
    EXPECT_TRUE(D().BackupProblem());
    // The store's own problem text is carried into the note, in parentheses.
    EXPECT_EQ(D().BackupNote(),
              "Nothing was stored in the shifter: no backup of its present values could be kept "
              "(cannot write /data/backups: Read-only file system).");
    // Lines moved for Apply still wait for it.
    EXPECT_TRUE(D().TuneEditor().Edited());
}

// A record is kept whole or not at all: with the sequential block outstanding, even a store that
// writes just the H8 block is refused. Unlike the test above, the backup store is not even asked,
// so kept stays empty.
TEST_P(StoreWithBackup, NothingIsSentBeforeTheShiftersValuesAreRead) {
    // Everything but the sequential block has come back.
    Reply(Reply(0x00, 0x81, {0x7B, 0xC1}));
    Reply(Reply(0x0B, 0, {0x4B, 0x18, 0xFD, 0x06}));
    ReplyGainsAndAnalog(9, 9, false);
    D().ReadHeldBlocks();
    ReplyH8Block(kHeldH8);
    PrepareStore();
    GetParam().store(D());
    const auto out = TakeOutput();
    EXPECT_EQ(Writes(out), 0);
    EXPECT_EQ(Commits(out), 0);
    EXPECT_TRUE(backups.kept.empty());
    EXPECT_TRUE(D().BackupProblem());
    // It asks again for what it lacks.
    EXPECT_GE(
        CountOf(out, [](const Report& r) { return Reads(r, contract::reg::kSeqCalibration); }), 1);
}

// The shifter pulled while a store is on its way: the status says it may
// hold part of it, and where its values before are kept; pulled once the
// writer sent the whole store, the store stands and nothing more is said.
TEST_P(StoreWithBackup, AnUnplugBeforeTheStoreWentOutSaysWhatTheShifterMayHold) {
    for (const bool sent : {false, true}) {
        SCOPED_TRACE(sent ? "pulled after the store went out" : "pulled while it goes out");
        // Each pass ends with the link closed, so each opens it anew.
        OpenFakeLink();
        ReadEverything();
        PrepareStore();
        GetParam().store(D());
        if (sent) {
            // Taking the output plays the writer that sends it. In the other pass the store's
            // reports are still queued when the device goes.
            TakeOutput();
            RunFor(50);  // a tick sees it all sent
        }
        D().SignalDeviceLost();
        RunFor(100);
        ASSERT_FALSE(D().LinkOpen());
        const bool said = D().BackupNote().find(
                              "The shifter was unplugged before it took every "
                              "value being stored") != std::string::npos;
        EXPECT_EQ(said, !sent) << D().BackupNote();
        if (!sent) {
            // This note gives the full path, where the note after a successful store gives just
            // the file name.
            EXPECT_NE(D().BackupNote().find("kept in /data/backups/20261215T115000Z.json"),
                      std::string::npos)
                << D().BackupNote();
            EXPECT_TRUE(D().BackupProblem());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreWithBackup, ::testing::ValuesIn(kStorePoints),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- a restore's read-back ---------------------------------------------------------

struct ReadBack {
    // One set of replies after a restore, with the exact note and problem flag they must lead to.
    const char* name;
    std::array<std::uint8_t, 8> h8;
    std::array<std::uint8_t, 2> seq;
    std::uint8_t h8Gain, seqGain;
    bool analogOn;
    const char* note;
    bool problem;
};
void PrintTo(const ReadBack& r, std::ostream* os) { *os << r.name; }

// The backup restored: kBackupH8, kBackupSeq, gains 9, analog off.
constexpr std::array<int, 8> kBackupH8{176, 84, 156, 116, 72, 152, 112, 68};
// The same numbers as kBackupH8, as the bytes of a reply. The two must change together, or
// AllMatch no longer matches.
constexpr std::array<std::uint8_t, 8> kBackupBytes{176, 84, 156, 116, 72, 152, 112, 68};

// Apart from AllMatch, each row differs from the backup in a single value, which its note must
// name with both numbers. In OneBoundaryDiffers the third byte is 150 instead of 156, and that
// place is boundary 1-3.
const ReadBack kReadBacks[] = {
    {"AllMatch",
     kBackupBytes,
     {166, 74},
     9,
     9,
     false,
     "Restored the values of 2026-12-15 11:50:00 UTC; every value read back matches",
     false},
    {"OneBoundaryDiffers",
     {176, 84, 150, 116, 72, 152, 112, 68},
     {166, 74},
     9,
     9,
     false,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: boundary 1-3 156 "
     "written, 150 read back",
     true},
    {"SequentialDiffers",
     kBackupBytes,
     {166, 75},
     9,
     9,
     false,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: sequential up 74 "
     "written, 75 read back",
     true},
    {"GainDiffers",
     kBackupBytes,
     {166, 74},
     8,
     9,
     false,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: H8 gain 9 written, 8 "
     "read back",
     true},
    {"AnalogDiffers",
     kBackupBytes,
     {166, 74},
     9,
     9,
     true,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: analog mode off written, "
     "on read back",
     true},
    {"SequentialDownDiffers",
     kBackupBytes,
     {165, 74},
     9,
     9,
     false,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: sequential down 166 "
     "written, 165 read back",
     true},
    {"SequentialGainDiffers",
     kBackupBytes,
     {166, 74},
     9,
     8,
     false,
     "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: sequential gain 9 "
     "written, 8 read back",
     true},
};

class RestoreReadBack : public WindowBackupLogic, public ::testing::WithParamInterface<ReadBack> {};

// Restores a backup that differs from the held values in both blocks, then feeds the replies one
// by one to show when the verdict falls and where the values end up.
TEST_P(RestoreReadBack, IsJudgedOnceEveryValueIsBack) {
    const ReadBack& c = GetParam();
    ReadEverything();
    BackupFound found;
    found.savedAt = "2026-12-15T11:50:00Z";
    found.where = "/data/backups/20261215T115000Z.json";
    // Starts from the record just read, which supplies the serial number, both gains of 9 and
    // analog mode off. Only the two blocks are then replaced.
    found.values = D().Held();
    found.values.h8 = kBackupH8;
    found.values.sequential = {166, 74};
    backups.previous = found;

    ASSERT_TRUE(D().RestorePreviousBackup());
    const auto out = TakeOutput();
    // Two commits, where a store of one block sends one, yet a single backup covers the whole
    // restore.
    EXPECT_EQ(CountOf(out, [](const Report& r) { return IsClass(r, contract::cls::kCommit); }), 2);
    // What the shifter held is kept before it is overwritten.
    ASSERT_EQ(backups.kept.size(), 1u);
    EXPECT_EQ(backups.kept[0].h8, (std::array<int, 8>{170, 86, 150, 110, 70, 150, 110, 70}));

    // Not judged until the last reply is in.
    ReplyH8Block(c.h8);
    ReplySeqBlock(c.seq);
    Reply(Reply(0x7C, 0, {c.h8Gain}));
    Reply(Reply(0x72, 0, {c.seqGain}));
    EXPECT_NE(D().BackupNote().find("reading them back"), std::string::npos) << D().BackupNote();
    Reply(Reply(0x73, 0, {static_cast<std::uint8_t>(c.analogOn ? 0 : 1)}));
    EXPECT_EQ(D().BackupNote(), c.note);
    EXPECT_EQ(D().BackupProblem(), c.problem);
    // What was read back is what the shifter holds now: the labels and the
    // fine-tune lines show it, not the values the restore overwrote.
    EXPECT_EQ(D().Values().SeqBound(), (std::array<int, 2>{c.seq[0], c.seq[1]}));
    // Spelled out because an array of bytes does not convert to an array of int.
    const std::array<int, 8> heldH8{c.h8[0], c.h8[1], c.h8[2], c.h8[3],
                                    c.h8[4], c.h8[5], c.h8[6], c.h8[7]};
    EXPECT_EQ(D().Values().Calib(), heldH8);
    EXPECT_EQ(D().Values().Tune(), TuneFromDevice(heldH8));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RestoreReadBack, ::testing::ValuesIn(kReadBacks),
                         [](const auto& p) { return std::string(p.param.name); });

// previous is left empty, so the restore reports false and stops before it keeps a backup or sends
// a report.
TEST_F(WindowBackupLogic, ARestoreWithoutADifferingBackupWritesNothing) {
    ReadEverything();
    EXPECT_FALSE(D().RestorePreviousBackup());
    EXPECT_TRUE(TakeOutput().empty());
    EXPECT_TRUE(backups.kept.empty());
}

}  // namespace
}  // namespace korvex::testing
