// An unplug with boundary lines moved but not applied keeps them, says so,
// and offers them again (Apply / Discard) when the same shifter is linked
// again; another shifter is not offered them.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "cli/window_backups.h"
#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

struct Case {
    const char* name;
    bool sameShifter;  // the one unplugged comes back, else another
    UnappliedLines answer;
    bool stored;   // the moved line reaches the shifter
    bool backups;  // the window keeps backups before it writes
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UnpluggedLines : public testing::OneShifterWindow, public ::testing::TestWithParam<Case> {
protected:
    UnpluggedLines() : folderBackups((folder / "data").string(), "test") {
        sim::ShifterConfig config;
        config.serial = 117250999;
        config.attached = false;
        other = std::make_shared<sim::SimulatedShifter>(config, clock);
        otherPath = host.Add(other);
    }
    // The window goes before the backups it was given.
    ~UnpluggedLines() override { session.reset(); }
    std::shared_ptr<sim::SimulatedShifter> other;
    std::string otherPath;
    testing::TempFolder folder;
    cli::FolderBackups folderBackups;
};

TEST_P(UnpluggedLines, AreKeptAndOfferedToTheSameShifter) {
    const Case& c = GetParam();
    const int before = shifter->Stored().h8[2];  // boundary 1-3
    SessionOptions options;
    if (c.backups) options.backups = &folderBackups;
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune(options));
    ShifterWindow& w = Window();
    CZentraGearShiftDlg& d = Dialog();
    ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));
    std::vector<LinesAt> asked;
    w.SetUnappliedQuestion([&](LinesAt at) {
        asked.push_back(at);
        return c.answer;
    });

    host.Unplug(path);
    session->NotifyDeviceChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.LinkOpen(); }, 5000));
    w.AfterDialogEvent();
    EXPECT_TRUE(w.StatusText().contains(
        "The moved lines were not applied: they are kept until this shifter is plugged in again"))
        << w.StatusText().toStdString();

    host.Plug(c.sameShifter ? path : otherPath);
    session->NotifyDeviceChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));
    if (c.sameShifter) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], LinesAt::Replug);
    } else {
        // The same shifter would be asked by a window update once the link
        // has read its serial number and what a backup needs.
        ASSERT_NO_FATAL_FAILURE(testing::WaitForTheTicksAfter(*other, d));
        EXPECT_TRUE(asked.empty());
    }
    if (c.stored) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8[2] == before + 10; }, 5000));
        EXPECT_EQ(d.Values().Tune()[7], before + 10);  // the label and line show it
        w.AfterDialogEvent();
        EXPECT_TRUE(
            w.StatusText().contains("The lines moved before the unplug are stored in the shifter"))
            << w.StatusText().toStdString();
    } else {
        ASSERT_NO_FATAL_FAILURE(
            testing::WaitForTheTicksAfter(c.sameShifter ? *shifter : *other, d));
        EXPECT_EQ(shifter->Stored().h8[2], before);
    }
    // Kept only while they may still be wanted: another shifter leaves them.
    EXPECT_EQ(d.Kept().has_value(), !c.sameShifter);
    w.SetUnappliedQuestion([](LinesAt) { return UnappliedLines::Discard; });
}

INSTANTIATE_TEST_SUITE_P(
    Replugs, UnpluggedLines,
    ::testing::Values(Case{"SameShifterApply", true, UnappliedLines::Apply, true, false},
                      // The write waits for what a backup of it needs.
                      Case{"SameShifterApplyWithBackups", true, UnappliedLines::Apply, true, true},
                      Case{"SameShifterDiscard", true, UnappliedLines::Discard, false, false},
                      Case{"OtherShifter", false, UnappliedLines::Apply, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace korvex::qtwin
