// A calibration saved from the command line, changed in the window, and put
// back from the command line: the shifter ends up holding exactly what was
// saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <memory>
#include <sstream>

#include "cli/actions.h"
#include "desktop/desktop_session.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::qtwin {
namespace {

class CalibrationBackup : public ::testing::Test {
protected:
    CalibrationBackup() : host(clock) {
        shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        host.Add(shifter);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvex-backup-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
    }
    ~CalibrationBackup() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "korvex-tool");
        std::ostringstream out;
        err.str({});
        cli::CliContext context{host, clock, nullptr, out, err, "test"};
        context.dataHome = dir + "/data";
        return cli::RunCliRequest(cli::ParseCliRequest(args), context);
    }

    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    std::string dir;
    std::ostringstream err;
};

TEST_F(CalibrationBackup, SaveChangeInTheWindowRestoreGivesBackTheSavedValues) {
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/shifter.json";
    ASSERT_EQ(Run({"--save", file}), 0) << err.str();
    const sim::StoredValues saved = shifter->Stored();

    {
        RecordingDiagnostics diag;
        DesktopSession session(&host, diag, SessionOptions{}, &clock);
        ShifterWindow& w = session.Window();
        w.show();
        CZentraGearShiftDlg& d = session.Dialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen(); }, 5000));
        // The link has started its work once the serial number is shown.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !w.GetText(res::id::kSerialEdit).empty(); }, 5000));

        // The link start's intensity change restarts the capture 300 ms
        // later, which would undo a Skip made before it: wait that out.
        QTest::qWait(400);
        // Skip the calibration (the stored values are read) and the test,
        // then fine-tune 1-3 (line 5) ten units up from the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.GetText(res::id::kAdjust) == "Skip"; }, 5000));
        QTest::mouseClick(w.Control(res::id::kAdjust), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.m_nTune[7] == 150; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.GetText(res::id::kReTest) == "Skip"; }, 5000));
        QTest::mouseClick(w.Control(res::id::kReTest), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.H8Step() == STEP_H8_FINE_TUNE; }, 5000));
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(d.m_tuneEditor.SelectedLine(), 5);
        QTest::keyClick(&w, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(d.m_nTune[7], 160);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsEnabled(res::id::kApply); }, 5000));
        QTest::keyClick(&w, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8[2] == 160; }, 5000));
        w.close();
    }
    ASSERT_NE(shifter->Stored().h8, saved.h8);

    ASSERT_EQ(Run({"--restore", file}), 0) << err.str();
    const sim::StoredValues restored = shifter->Stored();
    EXPECT_EQ(restored.h8, saved.h8);
    EXPECT_EQ(restored.sequential, saved.sequential);
    EXPECT_EQ(restored.h8Gain, saved.h8Gain);
    EXPECT_EQ(restored.sequentialGain, saved.sequentialGain);
}

}  // namespace
}  // namespace korvex::qtwin
