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
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

// Lets the command line and the window work on one simulated shifter, so values written by either
// are seen by the other. The clock is declared before the host because the host is constructed
// with it.
class CalibrationBackup : public ::testing::Test {
protected:
    CalibrationBackup() : host(clock) {
        shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        host.Add(shifter);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvex-backup-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real folder name. On
        // failure dir stays empty, which the test checks first.
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
    }
    ~CalibrationBackup() override {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Each call builds a new context, like a separate start of the tool. Error output is cleared
    // first, so a failure message shows the latest run only.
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
        // The scope ends the session before the restore, so the window is gone when the command
        // line takes over the device.
        RecordingDiagnostics diag;
        DesktopSession session(&host, diag, SessionOptions{}, &clock);
        ShifterWindow& w = session.Window();
        w.show();
        CZentraGearShiftDlg& d = session.Dialog();
        // Skip the calibration (the stored values are read) and the test,
        // then fine-tune 1-3 ten units up from the keyboard.
        ASSERT_NO_FATAL_FAILURE(testing::WalkIntoH8FineTune(w, d, 150));
        ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));
        ASSERT_EQ(d.Values().Tune()[7], 160);
        QTest::keyClick(&w, Qt::Key_Return);
        // The write is not expected to be finished when the key event returns, so events are
        // processed for up to five seconds until 150 + 10 arrives in the shifter.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8[2] == 160; }, 5000));
        w.close();
    }
    // Proves that the restore has something to undo.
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
