// The window keeps what the shifter holds before it overwrites it, in the
// terminal's backups folder, and brings it back through its own link.
#include "cli/window_backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/backups.h"
#include "desktop/desktop_session.h"
#include "display/panel_places.h"
#include "manual_ports/recording_diagnostics.h"
#include "res/dialog_template.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"
#include "support/window_walk.h"

namespace korvex::qtwin {
namespace {

namespace fs = std::filesystem;

// Another calibration the fine-tune rules accept, unlike the shifter's.
constexpr std::array<int, 8> kOtherH8{180, 80, 160, 120, 75, 155, 115, 65};
// Differs from kOtherH8 in all eight places, so a wait for one set cannot end early on the other.
// Both are in device order: index 2 is boundary 1-3 (160 there, 156 here).
constexpr std::array<int, 8> kThirdH8{176, 84, 156, 116, 72, 152, 112, 68};

// Copies the stored values into the record type the window and the backups compare with. Product,
// serial and path stay unset, so the result suits SameValues but not a lookup of backups.
ShifterRecord HeldOf(const sim::StoredValues& s) {
    ShifterRecord h;
    std::copy(s.h8.begin(), s.h8.end(), h.h8.begin());
    std::copy(s.sequential.begin(), s.sequential.end(), h.sequential.begin());
    h.h8Gain = s.h8Gain;
    h.sequentialGain = s.sequentialGain;
    return h;
}

// One simulated shifter, one window and a backups folder of its own for each test. The constructor
// opens no window: a test calls Open() when its folder is ready, which lets it spoil the folder
// first.
class WindowBackups : public ::testing::Test {
protected:
    // The data folder is named here but not created, so a test may put a file, a link or a locked
    // folder in its place.
    WindowBackups() : host(clock), backups((folder / "data").string(), "test") {
        shifter = std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock);
        path = host.Add(shifter);
        // Each backup a second after the last: names and times tell them apart.
        backups.SetClock([this] {
            char text[32];
            // The first stamp ends in 11:50:00, the second in 11:50:01. The counter fills the
            // seconds field, so a test has room for 60 stamps before they stop being valid times.
            std::snprintf(text, sizeof text, "2026-12-15T11:50:%02dZ", taken++);
            return std::string(text);
        });
    }

    // A window linked to the shifter, every stored value read.
    CZentraGearShiftDlg& Open() {
        SessionOptions options;
        options.backups = &backups;
        session = std::make_unique<DesktopSession>(&host, diag, options, &clock);
        // Stands in for the message box, which would block the test. The answer is read when the
        // question comes, so a test can change it between two clicks.
        session->Window().SetRestoreQuestion([this](const std::string& when) {
            asked.push_back(when);
            return answer;
        });
        session->Window().show();
        CZentraGearShiftDlg& d = session->Dialog();
        // The link opens before all values are read, so both are awaited: a backup needs the
        // complete set. EXPECT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.LinkOpen() && d.Held().Complete(); }, 5000));
        return d;
    }

    ShifterWindow& Window() { return session->Window(); }

    // Waits until the status line holds the text.
    bool StatusComesToSay(const QString& text) {
        // Polls for up to five seconds. Each round first lets the window take over the dialog's
        // state, as the status text is refreshed there.
        return QTest::qWaitFor(
            [&] {
                Window().AfterDialogEvent();
                return Window().StatusText().contains(text);
            },
            5000);
    }

    // The backups of the simulated shifter, newest first.
    std::vector<cli::Backup> Kept() {
        // Reads the folder on disk instead of asking the window, so the tests check the files
        // themselves. The record carries just what identifies the shifter, taken from what the
        // open window has read; call Open() first.
        ShifterRecord id;
        id.productId = session->Dialog().Held().productId;
        id.serial = session->Dialog().Held().serial;
        id.path = session->Dialog().Held().path;
        return cli::ListBackups(cli::BackupsRoot((folder / "data").string()), id);
    }

    // What a calibration run stores once its eighth sample is in.
    void StoreCalibration(const std::array<int, 8>& h8) {
        // Sets the result directly, without feeding samples. The backup is taken inside the store
        // call, but the write is just queued: callers must wait with ShifterHolds before they rely
        // on the new values.
        CZentraGearShiftDlg& d = session->Dialog();
        d.Values().SetCalib(h8);
        d.StoreH8Calibration();
        session->Window().AfterDialogEvent();
    }

    // Asks the simulated device, not the window, so it turns true when the write has arrived. It
    // compares the eight H8 values and leaves out the sequential ones and the gains.
    bool ShifterHolds(const std::array<int, 8>& h8) {
        const auto stored = shifter->Stored();
        return std::equal(h8.begin(), h8.end(), stored.h8.begin());
    }

    // Skips to the H8 fine-tune, moves the 1-3 line ten units and presses
    // Enter (Apply), as a user would.
    void ApplyMovedLine() {
        // Read before the walk starts: the walk checks the window against the 1-3 value the
        // shifter holds now.
        const int expected13 = shifter->Stored().h8[2];
        ShifterWindow& w = Window();
        CZentraGearShiftDlg& d = session->Dialog();
        // A fatal failure here leaves this helper but not the calling test. Each caller then waits
        // for the changed value in the shifter, and fails there.
        ASSERT_NO_FATAL_FAILURE(testing::WalkIntoH8FineTune(w, d, expected13));
        ASSERT_NO_FATAL_FAILURE(testing::RaiseBoundary13ByTen(w, d));
        QTest::keyClick(&w, Qt::Key_Return);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // session goes before the diagnostics, backups, host and clock it was given pointers or
    // references to, and the folder goes last.
    testing::TempFolder folder;
    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::shared_ptr<sim::SimulatedShifter> shifter;
    std::string path;
    cli::FolderBackups backups;
    // Number of stamps handed out so far; it gives the next one its seconds.
    int taken = 0;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
    // The times the restore question named, in order. Its size also tells how often the user was
    // asked.
    std::vector<std::string> asked;
    bool answer = true;
};

// Checks all the values in the file, not just the moved line, then that the file is private to its
// owner and that the status line names it.
TEST_F(WindowBackups, ApplyKeepsWhatTheShifterHeldAndSaysWhere) {
    Open();
    const sim::StoredValues before = shifter->Stored();
    ApplyMovedLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8 != before.h8; }, 5000));

    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    // Put into a ShifterRecord so that SameValues compares H8, sequential and both gains in one
    // go.
    ShifterRecord file;
    file.h8 = kept[0].file.values.h8;
    file.sequential = kept[0].file.values.sequential;
    file.h8Gain = kept[0].file.values.h8Gain;
    file.sequentialGain = kept[0].file.values.sequentialGain;
    EXPECT_TRUE(file.SameValues(HeldOf(before)));
    EXPECT_EQ(kept[0].file.serial, session->Dialog().Held().serial.value_or(0));
    // The mask keeps the nine read, write and execute bits. They must equal 0600: one more bit for
    // group or others fails the test.
    EXPECT_EQ(fs::status(kept[0].path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string note = "Old values kept in backup " + kept[0].path.filename().string();
    // The note may reach the status line some time after the write reached the shifter, so it is
    // polled for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Window().AfterDialogEvent();
            return Window().StatusText().toStdString().find(note) != std::string::npos;
        },
        2000))
        << Window().StatusText().toStdString() << "\n(note: " << session->Dialog().BackupNote()
        << ")";
}

// A backup holds what a store overwrites, not what it writes, so the files lag one store behind
// the shifter.
TEST_F(WindowBackups, EachCalibrationStoreKeepsTheValuesOfTheOneBefore) {
    Open();
    const sim::StoredValues original = shifter->Stored();
    StoreCalibration(kOtherH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kOtherH8); }, 5000));
    StoreCalibration(kThirdH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kThirdH8); }, 5000));

    // Newest first: the first store's values, then the shifter's own.
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].file.values.h8, kOtherH8);
    // Copied into the array type the backup uses, since == needs the same type on both sides.
    std::array<int, 8> originalH8{};
    std::copy(original.h8.begin(), original.h8.end(), originalH8.begin());
    EXPECT_EQ(kept[1].file.values.h8, originalH8);
    EXPECT_EQ(kept[1].file.values.h8Gain, original.h8Gain);

    // The same values again: no second backup of them.
    StoreCalibration(kThirdH8);
    // The third store still keeps a file, because the newest backup holds kOtherH8 while the
    // shifter holds kThirdH8. At the fourth the newest backup already equals the shifter's values,
    // so the count stays at 3. No wait is needed: the file is kept during the call.
    EXPECT_EQ(Kept().size(), 3u);
    StoreCalibration(kThirdH8);
    EXPECT_EQ(Kept().size(), 3u);
}

// Original values, then kOtherH8, then kOtherH8 with 1-3 moved from 160 to 170. The restore must
// go back one step, to 160, and not to the original.
TEST_F(WindowBackups, RestorePreviousBringsBackTheValuesBeforeTheLastWrite) {
    Open();
    ShifterWindow& w = Window();
    CZentraGearShiftDlg& d = session->Dialog();
    // No backup yet: nothing to go back to.
    ASSERT_TRUE(w.RestoreButton()->isVisible());
    EXPECT_FALSE(w.RestoreButton()->isEnabled());

    StoreCalibration(kOtherH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kOtherH8); }, 5000));
    const sim::StoredValues beforeLast = shifter->Stored();
    ApplyMovedLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8 != beforeLast.h8; }, 5000));
    const sim::StoredValues afterLast = shifter->Stored();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.RestoreButton()->isEnabled(); }, 5000));

    // Declined: nothing written.
    answer = false;
    // A write first goes into the link's output queue. An unchanged index right after the click
    // therefore shows that nothing was sent, without waiting for the device.
    const int queued = d.Link().Output().WriteIndex();
    QTest::mouseClick(w.RestoreButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(d.Link().Output().WriteIndex(), queued);
    EXPECT_EQ(shifter->Stored().h8, afterLast.h8);

    answer = true;
    QTest::mouseClick(w.RestoreButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2u);
    // The question names the newest backup: the one taken before Apply.
    EXPECT_EQ(asked[1], "2026-12-15 11:50:01 UTC");
    ASSERT_TRUE(StatusComesToSay("every value read back matches")) << w.StatusText().toStdString();
    const sim::StoredValues restored = shifter->Stored();
    EXPECT_EQ(restored.h8, beforeLast.h8);
    EXPECT_EQ(restored.sequential, beforeLast.sequential);
    EXPECT_EQ(restored.h8Gain, beforeLast.h8Gain);
    EXPECT_EQ(restored.sequentialGain, beforeLast.sequentialGain);
    // What the window read back is what the shifter holds.
    EXPECT_TRUE(d.Held().SameValues(HeldOf(restored)));

    // The restore kept what it overwrote: the way back goes there next.
    const auto kept = Kept();
    // The original values, kOtherH8, and the applied fine-tune with 1-3 at 170, which the restore
    // itself kept before it wrote.
    ASSERT_EQ(kept.size(), 3u);
    std::array<int, 8> afterH8{};
    std::copy(afterLast.h8.begin(), afterLast.h8.end(), afterH8.begin());
    EXPECT_EQ(kept[0].file.values.h8, afterH8);
}

TEST_F(WindowBackups, AfterARestoreTheWindowShowsWhatTheShifterHoldsNow) {
    CZentraGearShiftDlg& d = Open();
    ShifterWindow& w = Window();
    StoreCalibration(kOtherH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kOtherH8); }, 5000));
    // Skip, Skip, 1-3 moved ten units and applied: the fine-tune is saved.
    ApplyMovedLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shifter->Stored().h8[2] == kOtherH8[2] + 10; }, 5000));
    // The saved state must be there first, or the check after the restore that it is gone would
    // prove nothing.
    ASSERT_TRUE(d.TuneEditor().Saved());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            w.AfterDialogEvent();
            return w.RestoreButton()->isEnabled();
        },
        5000));

    QTest::mouseClick(w.RestoreButton(), Qt::LeftButton);
    ASSERT_TRUE(StatusComesToSay("every value read back matches")) << w.StatusText().toStdString();
    ASSERT_TRUE(ShifterHolds(kOtherH8));

    // Each label with the restored value of its place (device order).
    namespace id = res::id;
    // Device order puts all odd boundaries before the even ones. Boundary 2-4 is thus index 5, and
    // its label must read "Boundary 2-4: 155".
    const struct {
        int control;
        const char* label;
        std::size_t device;
    } labels[] = {
        {id::kOddLimit, "Odd Gears Limit: ", 0}, {id::kEvenLimit, "Even Gears Limit: ", 1},
        {id::kBoundary13, "Boundary 1-3: ", 2},  {id::kBoundary35, "Boundary 3-5: ", 3},
        {id::kBoundary57, "Boundary 5-7: ", 4},  {id::kBoundary24, "Boundary 2-4: ", 5},
        {id::kBoundary46, "Boundary 4-6: ", 6},  {id::kBoundary6R, "Boundary 6-R: ", 7}};
    for (const auto& l : labels) {
        const std::string expected = l.label + std::to_string(kOtherH8[l.device]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.GetText(l.control) == expected; }, 2000))
            << w.GetText(l.control) << " instead of " << expected;
    }
    // The lines the fine-tune drags are the restored values too.
    EXPECT_EQ(d.Values().Tune()[7], kOtherH8[2]);
    // "Fine-Tune Saved" no longer describes what the shifter holds.
    EXPECT_FALSE(d.TuneEditor().Saved());
    w.AfterDialogEvent();
    const std::string status = w.StatusText().toStdString();
    EXPECT_EQ(status.find("Fine-tune saved"), std::string::npos) << status;
    EXPECT_NE(status.find("The shifter holds the restored values"), std::string::npos) << status;
}

// Ways the backups folder cannot take a file, each of which must stop the
// write before anything reaches the shifter.
struct Unwritable {
    // Shown in test output through PrintTo; it has spaces, so it cannot serve as a test name.
    const char* name;
    // Makes dataHome unusable; false when this machine cannot (then skipped).
    std::function<bool(const fs::path& dataHome)> spoil;
    // Undoes what would keep the temporary folder from being removed. It may also check what the
    // spoiled folder must not have let through.
    std::function<void(const fs::path& dataHome)> mend;
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

// Sets or clears the immutable flag of a folder, which stops even root from creating files in it.
// Returns false when the folder cannot be opened, the file system has no such flags, or the
// process may not change them.
bool SetImmutable(const fs::path& p, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    // An int, although the request macros mention long: the kernel reads and writes an int here.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Changes one bit of the flags just read, so the folder's other flags are written back as
        // they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

const Unwritable kUnwritable[] = {
    {"data folder is a file",
     [](const fs::path& data) {
         // With a plain file in its place, no folder can be created below this path, whoever runs
         // the test.
         std::ofstream(data) << "not a folder\n";
         return true;
     },
     [](const fs::path&) {}},
    // Root writes through a mode without write permission: it gets the
    // folder made immutable instead.
    {"read-only data folder",
     [](const fs::path& data) {
         fs::create_directories(data);
         if (::geteuid() == 0) return SetImmutable(data, true);
         ::chmod(data.c_str(), 0500);
         return true;
     },
     [](const fs::path& data) {
         // The flag has to go first: the mode of an immutable folder cannot be changed.
         if (::geteuid() == 0) SetImmutable(data, false);
         ::chmod(data.c_str(), 0700);
     }},
    // Planted in the backups tree: refused, never followed.
    {"backups a link to another folder",
     [](const fs::path& data) {
         fs::create_directories(data / "korvex-tool");
         fs::create_directories(data.parent_path() / "elsewhere");
         // The target is an ordinary writable folder, so a write through the link would succeed.
         // Just a check for the link itself can refuse it.
         fs::create_symlink(data.parent_path() / "elsewhere", data / "korvex-tool" / "backups");
         return true;
     },
     [](const fs::path& data) {
         // Nothing was written where the link leads.
         EXPECT_TRUE(fs::is_empty(data.parent_path() / "elsewhere"));
     }},
    {"backups another user's",
     [](const fs::path& data) {
         fs::create_directories(data / "korvex-tool" / "backups");
         // Giving a folder away needs root, and root could still write into it. The refusal must
         // therefore come from a look at the owner, not from a failed write.
         EXPECT_EQ(::chown((data / "korvex-tool" / "backups").c_str(), 65534, 65534), 0)
             << "the tests run as root";
         return true;
     },
     [](const fs::path&) {}},
};

// WindowBackups already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class UnwritableBackups : public WindowBackups, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableBackups, StopTheWriteAndSayWhy) {
    const fs::path data = folder / "data";
    if (!GetParam().spoil(data)) {
        // A spoil that failed may have done part of its work, so it is mended before the skip too.
        GetParam().mend(data);
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    }
    // Opened after the folder was spoiled. From here to mend no fatal assertion may stand in this
    // test: it would return early and leave a folder that cannot be removed.
    Open();
    const sim::StoredValues before = shifter->Stored();
    const int queued = session->Dialog().Link().Output().WriteIndex();
    StoreCalibration(kOtherH8);
    // A write would have been queued by the store itself.
    EXPECT_EQ(session->Dialog().Link().Output().WriteIndex(), queued);
    GetParam().mend(data);
    const sim::StoredValues after = shifter->Stored();
    EXPECT_EQ(after.h8, before.h8);
    EXPECT_EQ(after.h8Gain, before.h8Gain);
    const std::string status = Window().StatusText().toStdString();
    // StoreCalibration has already let the window update, so the reason must be in the status line
    // without a wait.
    EXPECT_NE(status.find("Nothing was stored in the shifter: no backup of its present values "
                          "could be kept"),
              std::string::npos)
        << status;
}

// No name generator: the cases are numbered, as their names contain spaces, which test names may
// not.
INSTANTIATE_TEST_SUITE_P(Folders, UnwritableBackups, ::testing::ValuesIn(kUnwritable));

// The question names the backup's time as its file says it: plain text.
TEST_F(WindowBackups, TheRestoreQuestionShowsPlainText) {
    Open();
    ShifterWindow& w = Window();
    StoreCalibration(kOtherH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kOtherH8); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            w.AfterDialogEvent();
            return w.RestoreButton()->isEnabled();
        },
        5000));
    w.SetRestoreQuestion(nullptr);  // the window's own message box
    // Stays empty if no message box came up, which tells "not asked" apart from a wrong format.
    std::optional<Qt::TextFormat> format;
    // Set up before the click, because the click does not return while the modal box is open. The
    // timer fires inside the box's own event loop, notes the format and closes the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        format = box->textFormat();
        box->reject();
    });
    QTest::mouseClick(w.RestoreButton(), Qt::LeftButton);
    ASSERT_TRUE(format.has_value()) << "no question was asked";
    EXPECT_EQ(*format, Qt::PlainText);
    EXPECT_TRUE(ShifterHolds(kOtherH8)) << "declined: nothing written";
}

// A backup's time comes from its file: the control's tooltip shows it as it
// stands, never as markup (an image loaded, a live link).
TEST(WindowRestoreControl, ShowsTheBackupsTimeAsPlainTextInItsTooltip) {
    // Backups without files: a time made of markup can be handed to the window directly.
    class MarkupBackups final : public CalibrationBackups {
    public:
        BackupKept Keep(const ShifterRecord&) override {
            BackupKept k;
            k.ok = true;
            k.name = k.where = "kept.json";
            return k;
        }
        std::optional<BackupFound> Previous(const ShifterRecord& held) override {
            BackupFound found;
            found.savedAt = "<img src=\"x\"><a href=\"y\">z</a>";
            found.where = "kept.json";
            found.values = held;
            // Boundary 1-3 differs by 4 from what the shifter holds, so the found backup is a real
            // step back.
            found.values.h8[2] = held.h8[2] + 4;
            return found;
        }
    } markup;
    SteadyClock clock;
    sim::SimulatedHidHost host(clock);
    host.Add(std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock));
    RecordingDiagnostics diag;
    SessionOptions options;
    options.backups = &markup;
    DesktopSession session(&host, diag, options, &clock);
    ShifterWindow& w = session.Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            w.AfterDialogEvent();
            return w.RestoreButton()->isEnabled();
        },
        5000));
    const QString tip = w.RestoreButton()->toolTip();
    QTextDocument shown;
    // Qt makes the same guess for a tooltip. The document then yields what the user would see:
    // tags taken as markup would vanish and leave just "z", while escaped ones come back as the
    // full text.
    if (Qt::mightBeRichText(tip)) {
        shown.setHtml(tip);
    } else {
        shown.setPlainText(tip);
    }
    EXPECT_TRUE(shown.toPlainText().contains("<img src=\"x\"><a href=\"y\">z</a>"))
        << tip.toStdString();
}

TEST_F(WindowBackups, TheRestoreControlCoversNoControlOrPanel) {
    CZentraGearShiftDlg& d = Open();
    ShifterWindow& w = Window();
    const QRect control = w.RestoreButton()->geometry();
    // An empty rectangle intersects nothing, so the checks below would pass without testing
    // anything.
    ASSERT_FALSE(control.isEmpty());
    EXPECT_TRUE(w.rect().contains(control));
    for (QWidget* t : w.TemplateWidgets()) {
        EXPECT_FALSE(t->geometry().intersects(control)) << t->objectName().toStdString();
    }
    // Panel places are in device pixels, widget geometry in logical ones. At a ratio of 2, a panel
    // from 300 to 500 becomes x 150 with width 100.
    const double r = w.PixelRatio();
    for (const panel::Place& p : panel::PanelPlaces(d.ScaleX(), d.ScaleY())) {
        const QRect place(static_cast<int>(p.rect.left / r), static_cast<int>(p.rect.top / r),
                          static_cast<int>((p.rect.right - p.rect.left) / r),
                          static_cast<int>((p.rect.bottom - p.rect.top) / r));
        EXPECT_FALSE(place.intersects(control)) << panel::PlaceName(p);
    }
}

TEST_F(WindowBackups, WithoutAShifterTheRestoreControlIsDisabled) {
    // A backup exists, but no shifter is attached.
    Open();
    StoreCalibration(kOtherH8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShifterHolds(kOtherH8); }, 5000));
    // Seen enabled first, so that the disabled control at the end is the effect of the unplug and
    // not of a missing backup.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Window().AfterDialogEvent();
            return Window().RestoreButton()->isEnabled();
        },
        5000));
    host.Unplug(path);
    session->NotifyDeviceChange();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The window updates before the link is looked at, so once the wait ends the control
            // reflects the closed link.
            Window().AfterDialogEvent();
            return !session->Dialog().LinkOpen();
        },
        5000));
    EXPECT_FALSE(Window().RestoreButton()->isEnabled());
}

TEST(WindowWithoutBackups, ShowsNoRestoreControl) {
    SteadyClock clock;
    sim::SimulatedHidHost host(clock);
    host.Add(std::make_shared<sim::SimulatedShifter>(sim::ShifterConfig{}, clock));
    RecordingDiagnostics diag;
    DesktopSession session(&host, diag, SessionOptions{}, &clock);
    // A child of a hidden window is never visible, so the window is shown, and the link awaited,
    // before the control's absence means anything.
    session.Window().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Dialog().LinkOpen(); }, 5000));
    EXPECT_FALSE(session.Window().RestoreButton()->isVisible());
}

}  // namespace
}  // namespace korvex::qtwin
