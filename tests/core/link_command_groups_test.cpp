// The command groups: which rows each operation queues, in which order, at
// which moment on the manual clock, and which flags it changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "support/dialog_fixture.h"
#include "support/fake_shifter.h"

namespace korvex::testing {
namespace {

// A report as the writer would see it, with the clock value when it left the
// ring (the writer sends while the dialog's thread pauses).
struct Sent {
    // Milliseconds since the operation began, because Drain subtracts start from the clock.
    std::uint32_t at;
    Report bytes;
};

// Run is the entry point: it marks the start, calls the operation and gathers in sent what the
// operation queued. Each pause inside the operation lands in the sleep hook, so the reports fall
// into time slots divided by the pauses.
class CommandGroups : public DialogFixture {
protected:
    CommandGroups() {
        // Drain has to come before Advance. ApplyH8FineTune queues its write, pauses 100 ms, then
        // queues the commit; advancing first would stamp the write 100 instead of 0.
        clock.SetSleepHook([this](std::uint32_t ms) {
            Drain();
            Advance(ms);
        });
    }

    void Drain() {
        for (auto& r : TakeOutput()) sent.push_back({clock.TimeGetTime() - start, std::move(r)});
    }

    // Runs one operation on an open link and collects what it queued.
    void Run(const std::function<void(CZentraGearShiftDlg&)>& op) {
        // Taken before the operation so that the stamps count from 0. TotalSlept runs on over the
        // clock's whole life, so only its difference belongs to this operation.
        start = clock.TimeGetTime();
        const auto slept = clock.TotalSlept();
        op(*dlg);
        // Collects what was queued after the last pause. For an operation without pauses, such as
        // QueryGainRegisters, this is the drain that finds its rows.
        Drain();
        slept_ = clock.TotalSlept() - slept;
    }

    // Returns an open link that has run for one second. A test that calls it again for a new
    // dialog resets dlg first.
    CZentraGearShiftDlg& Link() {
        OpenFakeLink();
        Advance(1000);
        return *dlg;
    }

    // Run appends and does not clear, so a test that compares the whole list must empty it between
    // operations.
    std::vector<Sent> sent;
    std::uint32_t start = 0;
    std::uint64_t slept_ = 0;
};

// One row an operation should send: its time from the start of the operation, and its values as
// handed to the builder.
struct Expected {
    std::uint32_t at;
    Command row;
    std::vector<int> values;
};

// Uses the same builder as the dialog, so these tests prove order, time and values. The bytes
// themselves are checked against written-out reports in link_commands_test.cpp.
Report Bytes(const Expected& e, bool alternative) {
    auto b = BuildCommand(e.row, alternative ? kAlternativeProduct : kMainProduct,
                          std::span<const int>(e.values))
                 .Bytes();
    return Report(b.begin(), b.end());
}

// setup runs before the clock mark and is not timed; pauseMs is the total the operation sleeps;
// after may be null when no flag is of interest.
struct GroupCase {
    const char* name;
    std::function<void(CZentraGearShiftDlg&)> setup;
    std::function<void(CZentraGearShiftDlg&)> op;
    std::vector<Expected> expected;
    std::uint64_t pauseMs;
    std::function<void(const CZentraGearShiftDlg&)> after;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// The first two values are the ODD and EVEN limits. They must differ here, as equal limits make
// the dialog leave out the H8 calibration write.
constexpr std::array<int, 8> kCalib{200, 60, 70, 80, 90, 100, 110, 120};

// Puts the state an operation may change at values that differ from the expected result, so that a
// missing reset shows: five samples, for example, where FlagsAfterStore expects one.
void Calibrated(CZentraGearShiftDlg& d) {
    d.Values().SetCalib(kCalib);
    d.Values().SetSeqBound({90, 170});
    d.Intensity().SetGain(0x43);
    // The shifter's stored H8 gain read: what a store makes stale.
    d.HandleRegisterReply(ReplyReport(d.Product().h8GainReply, 0, {0}).data());
    d.TuneEditor().MarkEdited();
    d.TuneEditor().MarkSaved();  // a fine-tune was applied earlier
    d.Sampler().SetSamples(5);
}

// Shared by the two sequential operations. The H8 ones check their flags themselves: storing
// leaves the sample count at 5, and the fine-tune keeps the gains valid.
void FlagsAfterStore(const CZentraGearShiftDlg& d) {
    EXPECT_FALSE(d.Gains().Valid());
    EXPECT_FALSE(d.TuneEditor().Edited());
    EXPECT_EQ(d.Sampler().Samples(), 1);
}

// Must stay above kGroups, which copies it while being built; globals of one source file are
// initialised from top to bottom.
const std::vector<int> kCalibValues(kCalib.begin(), kCalib.end());

// Some rows show rules that are easy to miss. SetAnalogMode(true) sends 0 and false sends 1.
// LoadStoredCalibration sends back the gain from the reply, 0x2B, at once and reads both
// calibrations only after its 500 ms pause.
const std::vector<GroupCase> kGroups = {
    {"QueryGainRegisters",
     [](auto&) {},
     [](auto& d) { d.QueryGainRegisters(); },
     {{0, Command::H8GainRead, {}}, {0, Command::SeqGainRead, {}}},
     0,
     nullptr},
    {"QuerySerialNumber",
     [](auto&) {},
     [](auto& d) { d.QuerySerialNumber(); },
     {{0, Command::SerialRead, {}}},
     0,
     nullptr},
    {"LoadStoredCalibration",
     [](auto& d) { d.HandleRegisterReply(ReplyReport(d.Product().h8GainReply, 0, {0x2B}).data()); },
     [](auto& d) { d.LoadStoredCalibration(); },
     {{0, Command::LiveGainRestore, {0x2B}},
      {500, Command::H8CalibrationRead, {}},
      {500, Command::SeqCalibrationRead, {}}},
     500,
     [](const auto& d) { EXPECT_FALSE(d.Gains().Valid()); }},
    {"SetAnalogModeChecked",
     [](auto&) {},
     [](auto& d) { d.SetAnalogMode(true); },
     {{0, Command::AnalogModeWrite, {0}}},
     0,
     nullptr},
    {"SetAnalogModeCleared",
     [](auto&) {},
     [](auto& d) { d.SetAnalogMode(false); },
     {{0, Command::AnalogModeWrite, {1}}},
     0,
     nullptr},
    {"StoreH8Calibration",
     Calibrated,
     [](auto& d) { d.StoreH8Calibration(); },
     {{0, Command::H8GainStore, {0x43}},
      {0, Command::H8RegisterQ, {}},
      {0, Command::H8CalibrationWrite, kCalibValues},
      {0, Command::Commit, {}}},
     0,
     [](const auto& d) {
         EXPECT_FALSE(d.Gains().Valid());
         EXPECT_FALSE(d.TuneEditor().Edited());
         EXPECT_FALSE(d.TuneEditor().Saved()) << "new values replace the applied fine-tune";
         EXPECT_EQ(d.Sampler().Samples(), 5);  // left to the sampling
     }},
    {"StoreH8CalibrationEqualLimits",
     [](auto& d) {
         Calibrated(d);
         // Equal limits drop only the calibration write; the gain store, the register row and the
         // commit still go out.
         d.Values().SetCalib({0, 0, 0, 0, 0, 0, 0, 0});
         // 9999 is 0x270F, so the gain store carries 0x0F.
         d.Intensity().SetGain(9999);
     },
     [](auto& d) { d.StoreH8Calibration(); },
     {{0, Command::H8GainStore, {0x0F}}, {0, Command::H8RegisterQ, {}}, {0, Command::Commit, {}}},
     0,
     [](const auto& d) { EXPECT_FALSE(d.TuneEditor().Edited()); }},
    {"StoreSequentialCalibration",
     Calibrated,
     [](auto& d) { d.StoreSequentialCalibration(); },
     {{0, Command::SeqGainStore, {0x43}},
      {0, Command::SeqRegisterI, {}},
      {0, Command::SeqBoundariesWrite, {90, 170}},
      {0, Command::Commit, {}}},
     0,
     [](const auto& d) {
         FlagsAfterStore(d);
         EXPECT_FALSE(d.TuneEditor().Saved()) << "new values replace the applied fine-tune";
     }},
    {"ApplyH8FineTune",
     Calibrated,
     [](auto& d) { d.ApplyH8FineTune(); },
     {{0, Command::H8CalibrationWrite, kCalibValues}, {100, Command::Commit, {}}},
     200,
     [](const auto& d) {
         EXPECT_FALSE(d.TuneEditor().Edited());
         // This operation sends no gain row, and the gain read during setup still counts as valid.
         EXPECT_TRUE(d.Gains().Valid());
         EXPECT_TRUE(d.TuneEditor().Saved());
     }},
    {"ApplyH8FineTuneEqualLimits",
     [](auto& d) {
         Calibrated(d);
         // Copies the first limit, 200, over the second, 60, which suppresses the write. The
         // commit still comes at 100 ms and both pauses remain.
         d.Values().SetCalib(1, d.Values().Calib()[0]);
     },
     [](auto& d) { d.ApplyH8FineTune(); },
     {{100, Command::Commit, {}}},
     200,
     [](const auto& d) { EXPECT_FALSE(d.TuneEditor().Edited()); }},
    {"ApplySequentialFineTune",
     Calibrated,
     [](auto& d) { d.ApplySequentialFineTune(); },
     {{0, Command::SeqBoundariesWrite, {90, 170}}, {0, Command::Commit, {}}},
     0,
     FlagsAfterStore},
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already brings the
// googletest base class.
class Groups : public CommandGroups, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Groups, QueueTheirRowsInOrderWithTheirPauses) {
    const auto& c = GetParam();
    for (bool alternative : {false, true}) {
        SCOPED_TRACE(alternative ? "alternative product" : "main product");
        sent.clear();
        dlg.reset();
        auto& d = Link();
        // Has to precede the setup: Calibrated answers with the h8GainReply of the current
        // product, which this reply selects.
        ProductReply(alternative ? 0xC19D : 0xC17B);
        c.setup(d);
        Run(c.op);
        // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(sent.size(), c.expected.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sent[i].at, c.expected[i].at);
            EXPECT_EQ(sent[i].bytes, Bytes(c.expected[i], alternative));
        }
        EXPECT_EQ(slept_, c.pauseMs);
        if (c.after) c.after(d);
    }
}

INSTANTIATE_TEST_SUITE_P(AllGroups, Groups, ::testing::ValuesIn(kGroups),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CommandGroups, H8ValuesCarryTheirDebugLineOnlyWhenSent) {
    auto& d = Link();
    d.Values().SetCalib({-5, 300, 70, 80, 90, 100, 110, 120});
    Run([](auto& dlgRef) { dlgRef.StoreH8Calibration(); });
    // The line shows the values as held; the report carries them limited.
    EXPECT_TRUE(diag.Contains("ODD=-5, EVEN=300.. 1/3=70 3/5=80 5/790 2/4=100 4/6=110 6/R=120\n"));
    // The calibration write is third, after the gain store and the register row, hence sent[2]
    // below.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].bytes, (Report{1, 3, 0x76, 8, 0, 255, 70, 80, 90, 100, 110, 120}));

    // Without this the line from the store above would still be in the log and fail the last
    // check.
    diag.Clear();
    // Equal limits of 77 mean no calibration report, and so no line about one.
    d.Values().SetCalib({77, 77, 1, 2, 3, 4, 5, 6});
    Run([](auto& dlgRef) { dlgRef.ApplyH8FineTune(); });
    // rfind from position 0 matches only at the start of the line, which makes this a starts-with
    // test.
    for (const auto& line : diag.Lines()) EXPECT_EQ(line.rfind("ODD=", 0), std::string::npos);
}

}  // namespace
}  // namespace korvex::testing
