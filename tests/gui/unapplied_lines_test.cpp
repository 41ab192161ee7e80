// Closing the window, Adjust or ReTest with boundary lines moved but not
// applied asks first: Apply stores them and goes on, Discard goes on without
// them, Stay keeps the window and the link as they were. A signal closes
// without asking.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <memory>
#include <optional>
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
    std::optional<UnappliedLines> answer;  // none: closed without asking
    bool closes;
    bool stored;  // the moved line reaches the shifter
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UnappliedLinesOnClose : public testing::OneShifterWindow,
                              public ::testing::TestWithParam<Case> {};

TEST_P(UnappliedLinesOnClose, AsksAndDoesWhatTheUserChose) {
    const Case& c = GetParam();
    const int before = shifter->Stored().h8[2];  // boundary 1-3
    // Skip calibration and test, then move 1-3 ten units up.
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune());
    ShifterWindow& w = Window();
    CZentraGearShiftDlg& d = Dialog();
    ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));

    int asked = 0;
    w.SetUnappliedQuestion([&](LinesAt at) {
        EXPECT_EQ(at, LinesAt::Close);
        ++asked;
        return c.answer.value_or(UnappliedLines::Stay);
    });
    if (c.answer) {
        w.close();
        EXPECT_EQ(asked, 1);
    } else {
        w.CloseWithoutAsking();
        EXPECT_EQ(asked, 0);
    }
    EXPECT_EQ(d.Closed(), c.closes);
    EXPECT_EQ(d.LinkOpen(), !c.closes);
    EXPECT_EQ(shifter->Stored().h8[2], c.stored ? before + 10 : before);
    if (c.closes) {
        EXPECT_FALSE(shifter->ModeSwitchOn());  // the link closed properly
    } else {
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(d.TuneEditor().Edited());  // the moved line still waits
        w.SetUnappliedQuestion([](LinesAt) { return UnappliedLines::Discard; });
        w.close();
        EXPECT_TRUE(d.Closed());
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, UnappliedLinesOnClose,
                         ::testing::Values(Case{"Apply", UnappliedLines::Apply, true, true},
                                           Case{"Discard", UnappliedLines::Discard, true, false},
                                           Case{"Stay", UnappliedLines::Stay, false, false},
                                           Case{"Signal", std::nullopt, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ButtonCase {
    const char* name;
    int button;
    bool moved;  // a line moved before the click
    UnappliedLines answer;
    bool stored;  // the moved line reaches the shifter
    bool goesOn;  // the button did its work
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class UnappliedLinesOnButton : public testing::OneShifterWindow,
                               public ::testing::TestWithParam<ButtonCase> {};

TEST_P(UnappliedLinesOnButton, AsksBeforeTheButtonDropsThem) {
    const ButtonCase& c = GetParam();
    const int before = shifter->Stored().h8[2];  // boundary 1-3
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune());
    ShifterWindow& w = Window();
    CZentraGearShiftDlg& d = Dialog();
    if (c.moved) {
        ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));
    }
    std::vector<LinesAt> asked;
    w.SetUnappliedQuestion([&](LinesAt at) {
        asked.push_back(at);
        return c.answer;
    });
    const int queued = d.Link().Output().WriteIndex();
    ASSERT_NO_FATAL_FAILURE(
        testing::ClickWhenShown(w, c.button, c.button == res::id::kAdjust ? "Adjust" : "ReTest"));
    if (c.moved) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], c.button == res::id::kAdjust ? LinesAt::Adjust : LinesAt::ReTest);
    } else {
        EXPECT_TRUE(asked.empty());
    }
    if (c.stored) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8[2] == before + 10; }, 5000));
    } else {
        // A store would have been queued by the click itself.
        EXPECT_EQ(d.Link().Output().WriteIndex(), queued);
        ASSERT_NO_FATAL_FAILURE(testing::WaitForTheTicksAfter(*shifter, d));
        EXPECT_EQ(shifter->Stored().h8[2], before);
    }
    EXPECT_EQ(d.TuneEditor().Edited(), !c.goesOn);
    if (c.button == res::id::kAdjust) {
        // Adjust calibrates again from no sample.
        EXPECT_EQ(d.Sampler().Samples() == 0, c.goesOn);
    } else {
        // ReTest starts the test again at gear 1.
        EXPECT_EQ(d.Steps().TestProgress() == 0, c.goesOn);
    }
    EXPECT_TRUE(d.LinkOpen());
    w.SetUnappliedQuestion([](LinesAt) { return UnappliedLines::Discard; });
}

INSTANTIATE_TEST_SUITE_P(
    Choices, UnappliedLinesOnButton,
    ::testing::Values(
        ButtonCase{"AdjustApply", res::id::kAdjust, true, UnappliedLines::Apply, true, true},
        ButtonCase{"AdjustDiscard", res::id::kAdjust, true, UnappliedLines::Discard, false, true},
        ButtonCase{"AdjustStay", res::id::kAdjust, true, UnappliedLines::Stay, false, false},
        ButtonCase{"AdjustNothingMoved", res::id::kAdjust, false, UnappliedLines::Stay, false,
                   true},
        ButtonCase{"ReTestApply", res::id::kReTest, true, UnappliedLines::Apply, true, true},
        ButtonCase{"ReTestDiscard", res::id::kReTest, true, UnappliedLines::Discard, false, true},
        ButtonCase{"ReTestStay", res::id::kReTest, true, UnappliedLines::Stay, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Apply refused (no backup of what it would overwrite could be kept): the
// lines still wait, and Adjust does not go on to drop them.
class RefusedApply : public testing::OneShifterWindow, public ::testing::Test {
protected:
    RefusedApply() : backups((folder / "data").string(), "test") {
        std::ofstream(folder / "data") << "not a folder\n";
    }
    ~RefusedApply() override { session.reset(); }
    testing::TempFolder folder;
    cli::FolderBackups backups;
};

TEST_F(RefusedApply, KeepsTheLinesAndTheStep) {
    const int before = shifter->Stored().h8[2];
    SessionOptions options;
    options.backups = &backups;
    ASSERT_NO_FATAL_FAILURE(OpenInH8FineTune(options));
    ShifterWindow& w = Window();
    CZentraGearShiftDlg& d = Dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Held().Complete(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));
    w.SetUnappliedQuestion([](LinesAt) { return UnappliedLines::Apply; });

    const int queued = d.Link().Output().WriteIndex();
    QTest::mouseClick(w.Control(res::id::kAdjust), Qt::LeftButton);
    EXPECT_EQ(d.Link().Output().WriteIndex(), queued);  // no store queued
    // The ticks after the refusal keep the state too.
    ASSERT_NO_FATAL_FAILURE(testing::WaitForTheTicksAfter(*shifter, d));
    EXPECT_EQ(shifter->Stored().h8[2], before);
    EXPECT_TRUE(d.TuneEditor().Edited());
    EXPECT_EQ(d.Sampler().Samples(), 8);  // not calibrating again
    EXPECT_EQ(d.H8Step(), STEP_H8_FINE_TUNE);
    w.AfterDialogEvent();
    EXPECT_TRUE(w.StatusText().contains("Nothing was stored in the shifter"))
        << w.StatusText().toStdString();
    w.SetUnappliedQuestion([](LinesAt) { return UnappliedLines::Discard; });
}

}  // namespace
}  // namespace korvex::qtwin
