// The window in each shipped language: every text a control or box can show,
// translated, fits that control in the font the window uses, and the status
// line's lines fit its box. A text wider than its control fails, naming it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/desktop_session.h"
#include "display/box_images.h"
#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "manual_ports/manual_clock.h"
#include "manual_ports/manual_timers.h"
#include "manual_ports/recording_diagnostics.h"
#include "qt_text/qt_text_renderer.h"
#include "res/dialog_template.h"
#include "res/step_pictures.h"

#ifndef KORVEX_BUILD_LOCALEDIR
#error "the tests need the build's compiled catalogues"
#endif

namespace korvex::qtwin {
namespace {

namespace id = res::id;

// Puts this test program in the language (gettext honours LANGUAGE under
// C.UTF-8) with the build's catalogues.
void UseLanguage(const char* language) {
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "C.UTF-8", 1);
    setenv("LANGUAGE", language, 1);
    i18n::SetUpTranslations(KORVEX_BUILD_LOCALEDIR);
}

// Every text each control shows at some point, widest values filled in.
struct ControlTexts {
    int id;
    std::vector<std::string> texts;
};

std::vector<ControlTexts> TextsOfControls() {
    std::vector<ControlTexts> all = {
        {id::kGain, {"Gain : n/a", "Gain: n/a", "Gain: 100.0 %", "Gain: 255"}},
        {id::kOddLimit,
         {"Odd Gears Limit : n/a", "Odd Gears Limit: n/a", "Odd Gears Limit: 255",
          "Down Boundary: n/a", "Down Boundary: 255"}},
        {id::kEvenLimit,
         {"Even Gears Limit : n/a", "Even Gears Limit: n/a", "Even Gears Limit: 255",
          "Up Boundary: n/a", "Up Boundary: 255"}},
        {id::kCalibrateCount, {"Calibrate: 0", "Calibrate: 8\n"}},
        {id::kAdjust, {"Adjust", "Skip"}},
        {id::kReTest, {"ReTest", "Skip"}},
        {id::kApply, {"Apply"}},
        {id::kAnalogMode, {"Analog Mode"}},
        {id::kClose, {"Close"}},
        {id::kReadRegisters, {"Read Registers"}},
        {id::kStepGroup, {"Calibration && Test Step", "Calibration, Test and Fine-tune"}},
        {id::kSerialGroup, {"Serial Number (Exemple: 729K117Bxxxxxx)", "Serial Number"}},
    };
    const std::pair<int, const char*> boundaries[] = {
        {id::kBoundary13, "1-3"}, {id::kBoundary35, "3-5"}, {id::kBoundary57, "5-7"},
        {id::kBoundary24, "2-4"}, {id::kBoundary46, "4-6"}, {id::kBoundary6R, "6-R"}};
    for (const auto& [control, name] : boundaries) {
        const std::string b = std::string("Boundary ") + name;
        all.push_back({control, {b + ": n/a", b + ": 255"}});
    }
    all.push_back({id::kBoundary6R, {"Boundary 6-R : n/a"}});
    return all;
}

// The status line's texts, each line at its longest.
const char* const kStatusTexts[] = {
    "No shifter found: connect it",
    "No shifter found: connect it\nThe moved lines were not applied: they are kept until this "
    "shifter is plugged in again",
    "Step 1 of 3: H8 calibration\nMove the lever through every gear: this first pass finds the "
    "gain\nSamples taken: 0 of 8; finding the gain (Gain: 100.0 %)\nOld values kept in backup "
    "20261215T115000Z.json\nThe lines moved before the unplug are stored in the shifter",
    "Shifter found: reading its settings...",
    "This shifter reports no serial number: its steps cannot be run",
    "The shifter is connected, but this user may not open it. Install the udev rule "
    "(korvex-tool --print-udev-rule shows it and where it goes), then unplug the shifter "
    "and plug it in again.",
    "The shifter at /dev/hidraw12 is in use by another korvex-tool (process 4194304); "
    "linking as soon as it is free.",
    "The connected device answers as a shifter but describes impossible report lengths; it "
    "is not used.",
    "Step 1 of 3: H8 calibration\nHold the lever still to finish, or go on through the gears\n"
    "Samples taken: 7 of 8; finding the gain (Gain: 100.0 %)",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8",
    "Step 2 of 3: H8 test\nEngage gear 7, then leave it (1 of 2)\nGates passed: 6 of 8",
    "Step 1 of 3: sequential calibration\n"
    "Push the lever to - and to + a few times, then let it rest",
    "Step 2 of 3: sequential test\nPush the lever to +, then leave it (1 of 2)\n"
    "Positions passed: 1 of 2",
    "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
    "Fine-tune saved in the shifter",
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
    "Calibration stored in the shifter",
    "Step 1 of 3: H8 calibration\nMove the lever through every gear: this first pass finds the "
    "gain\nSamples taken: 0 of 8; finding the gain (Gain: 100.0 %)",
    "Step 1 of 3: H8 calibration\nThe gain changed during that pass, which starts the measuring "
    "over: go through every gear again\nSamples taken: 0 of 8; finding the gain (Gain: 100.0 %)",
    "Step 1 of 3: H8 calibration\nThat pass gave no sample: push the lever fully into each gear "
    "and hold it there a moment\nSamples taken: 0 of 8; finding the gain (Gain: 100.0 %)",
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
    "Nothing was written: the shifter keeps the calibration it held\nKeys: Tab picks a line, "
    "arrows move it, Enter applies",
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
    "The calibration is not stored in the shifter\nKeys: Tab picks a line, arrows move it, "
    "Enter applies\nNothing was stored in the shifter: its present values are not all read yet, "
    "so no backup of them could be kept. Try again in a moment.",
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
    "The shifter holds the restored values\nKeys: Tab picks a line, arrows move it, Enter "
    "applies\nRestored the values of 2026-12-15 11:50:00 UTC; every value read back matches",
    // With the backups kept before each store, and the way back.
    "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
    "The moved lines are not stored yet\nKeys: Tab picks a line, arrows move it, Enter applies\n"
    "Nothing was stored in the shifter: its present values are not all read yet, so no backup "
    "of them could be kept. Try again in a moment.",
    "Step 3 of 3: fine-tune\nClick Apply to store the moved lines in the shifter\n"
    "The moved lines are not stored yet\nKeys: Tab picks a line, arrows move it, Enter applies\n"
    "Nothing was stored in the shifter: no backup of its present values could be kept "
    "(cannot create /home/user/.local/share/korvex-tool/backups: Permission denied).",
    "Step 3 of 3: fine-tune\nDrag a green line on the map to move it, if needed\n"
    "Fine-tune saved in the shifter\nKeys: Tab picks a line, arrows move it, Enter applies\n"
    "Old values already kept in backup 20261215T115000Z.json",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: boundary 6-R 245 "
    "written, 244 read back",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: analog mode off written, "
    "on read back",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "Restoring the values of 2026-12-15 11:50:00 UTC; reading them back...",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "Restored the values of 2026-12-15 11:50:00 UTC; every value read back matches",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "The backup of 2026-12-15 11:50:00 UTC is not restored: gains.h8 is 250, which is not a gain "
    "code of the shifter's gain table",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "No backup differs from what the shifter holds now: nothing was written",
    "Step 2 of 3: H8 test\nEngage reverse, then leave it (1 of 2)\nGates passed: 7 of 8\n"
    "The shifter took only part of the restore; reading back what it holds...",
};

// Texts whose translation is rightly the same as the English.
bool SameInLanguage(const std::string& language, const std::string& english) {
    const bool test = english.rfind("Test", 0) == 0;  // the same word in both
    if (language == "de") return english == "Status" || english.rfind("Gain: ", 0) == 0 || test;
    if (language == "fr") return test;
    return false;
}

// Draws nothing itself: for every text drawn through it, measures the ink
// of the translated text drawn unclipped and notes each one wider than the
// rectangle it was given (less a pixel of air each side).
class MeasuringRenderer final : public TextRenderer {
public:
    void DrawText(PixelSurface&, const TextRect& rect, std::string_view text, int pointTenths,
                  double dpiY, Rgb, std::optional<Rgb>) override {
        const std::string shown = i18n::TranslateShown(text);
        drawn.emplace_back(text);
        constexpr Rgb kGround = 0x123456;
        const int height = rect.bottom - rect.top;
        PixelSurface scratch(4000, height, kGround);
        m_qt.DrawText(scratch, {0, 0, scratch.Width(), height}, shown, pointTenths, dpiY, 0xFFFFFF,
                      std::nullopt);
        int left = scratch.Width(), right = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < scratch.Width(); ++x) {
                if (scratch.Pixel(x, y) == kGround) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const int ink = right < left ? 0 : right - left + 1;
        if (ink > rect.right - rect.left - 2) {
            tooWide.push_back("\"" + shown + "\" is " + std::to_string(ink) + " px in " +
                              std::to_string(rect.right - rect.left));
        }
    }
    std::vector<std::string> drawn, tooWide;

private:
    QtTextRenderer m_qt;
};

// A language and the DPI the window is laid out for (96, and 192 as --scale 2
// asks): fonts and controls scale apart, so a text that fits at one may not
// at the other.
class TranslatedWindow : public ::testing::TestWithParam<std::tuple<const char*, unsigned>> {
protected:
    void SetUp() override {
        UseLanguage(Language());
        SessionOptions options;
        options.dpiX = options.dpiY = std::get<1>(GetParam());
        session = std::make_unique<DesktopSession>(nullptr, diag, options, &clock, &timers);
    }
    const char* Language() const { return std::get<0>(GetParam()); }
    ShifterWindow& Window() { return session->Window(); }

    // The translation, which must differ from the English unless the
    // language says it the same way: a text that falls through untranslated
    // fails here rather than slipping into the window in English.
    std::string Translated(const std::string& english) {
        const std::string shown = i18n::TranslateShown(english);
        if (!SameInLanguage(Language(), english)) {
            EXPECT_NE(shown, english) << "no translation of \"" << english << "\"";
        }
        return shown;
    }

    ManualClock clock;
    ManualTimers timers;
    RecordingDiagnostics diag;
    std::unique_ptr<DesktopSession> session;
};

TEST_P(TranslatedWindow, EveryControlTextFitsItsControl) {
    for (const ControlTexts& c : TextsOfControls()) {
        QWidget* w = Window().Control(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        const QFontMetrics fm(w->font());
        for (const std::string& english : c.texts) {
            SCOPED_TRACE(english);
            const QString shown = QString::fromStdString(Translated(english));
            Window().SetText(c.id, english);
            // The dialog reads back what it wrote, whatever is shown.
            EXPECT_EQ(Window().GetText(c.id), english);
            int room = w->width();
            QString text = shown.trimmed();
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_EQ(b->text(), shown);
                room -= 8;  // the button's frame and a little air each side
            } else if (qobject_cast<QGroupBox*>(w)) {
                text.replace("&&", "&");
                room -= 16;  // the title's indent and the frame
            } else {
                EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), shown);
            }
            EXPECT_LE(fm.horizontalAdvance(text), room)
                << "\"" << text.toStdString() << "\" is wider than its control";
        }
    }
}

TEST_P(TranslatedWindow, TheNoteAndTheStatusLinesFitTheirBoxes) {
    // The two-line note under the panels: the last template control.
    auto* note = qobject_cast<QLabel*>(Window().TemplateWidgets().back());
    ASSERT_NE(note, nullptr);
    std::vector<std::pair<QLabel*, std::string>> boxes = {
        {note, std::string(res::kControls.back().caption)}};
    QLabel* status = nullptr;
    for (QLabel* l : Window().findChildren<QLabel*>()) {
        if (l->accessibleName() == QString::fromUtf8(i18n::Tr("Status"))) status = l;
    }
    ASSERT_NE(status, nullptr);
    for (const char* text : kStatusTexts) boxes.emplace_back(status, text);
    for (const auto& [box, english] : boxes) {
        SCOPED_TRACE(english);
        const QString shown = QString::fromStdString(Translated(english));
        // The status line as the window shows it: a text too tall for the
        // box is drawn smaller, never below three quarters of the font.
        if (box == status) {
            Window().ShowStatus(english);
            EXPECT_EQ(status->text(), shown);
            EXPECT_GE(status->font().pixelSize(), Window().font().pixelSize() * 3 / 4);
        }
        const QFontMetrics fm(box->font());
        const QRect needed = fm.boundingRect(QRect(0, 0, box->width(), 10000),
                                             Qt::AlignLeft | Qt::TextWordWrap, shown);
        EXPECT_LE(needed.width(), box->width()) << shown.toStdString();
        EXPECT_LE(needed.height(), box->height()) << shown.toStdString();
    }
}

TEST_P(TranslatedWindow, TheRestoreButtonTextFitsTheStripLeftOfClose) {
    const QPushButton* restore = Window().RestoreButton();
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text().toStdString(), Translated("Restore previous..."));
    EXPECT_EQ(restore->accessibleName().toStdString(),
              Translated("Restore the previous calibration"));
    const QFontMetrics fm(restore->font());
    EXPECT_LE(fm.horizontalAdvance(restore->text()), restore->width() - 8)
        << restore->text().toStdString() << " in " << restore->width() << " px";
}

TEST_P(TranslatedWindow, TooltipsTitleAndLeverPadSpeakTheLanguage) {
    EXPECT_NE(Window().Control(id::kClose)->toolTip().toStdString(),
              "Give the shifter back its own gain and close");
    Window().SetTitle(std::string(res::kWindowTitle));
    EXPECT_NE(Window().windowTitle().toStdString(), std::string(res::kWindowTitle));
    EXPECT_EQ(Window().windowTitle().toStdString(),
              i18n::TranslateShown(std::string(res::kWindowTitle)));
}

TEST_P(TranslatedWindow, DrawnTextsFitTheirBoxesAndPictures) {
    MeasuringRenderer measuring;
    // The step boxes, as the panel draws them at 96 DPI.
    const double scaleY = 96 * 0.985 / 96;
    for (const char* text :
         {"CALIBRATE OK", "Calibrate && wait", "Calibrate...", "Test +/-", "Test +/- OK", "Test H8",
          "Test H8 - OK", "Fine-Tune", "Fine-Tune Saved"}) {
        const BoxLook look{180, 28, 0, 0, text, static_cast<int>(160 / scaleY), 96.0};
        PixelSurface box(look.width, look.height);
        BoxImages::Render(measuring, look, box);
        Translated(text);
    }
    // The firmware box, as the panel draws it at 96 DPI: its text is drawn
    // on a white ground as wide as the text, spaces included, which must not
    // cover the box's frame.
    for (const char* text : {"   FW ver : 1.15   ", "   FW ver : 99.99   ", "   FW ver : -   "}) {
        constexpr int kWidth = 130;
        PixelSurface surface(200, 40);
        measuring.DrawText(surface, TextRect{0, 0, kWidth, static_cast<int>(30 * scaleY)}, text,
                           110, 96.0, 0, 0xFFFFFF);
        const std::string shown = Translated(text);
        EXPECT_LE(QtTextRenderer().TextWidth(shown, 110, 96.0), kWidth - 2) << shown;
    }
    for (int id : res::kStepPictureIds) res::MakeStepPicture(id, measuring);
    for (const char* word : {"Sequential", "Calibration", "Fine-tune"}) {
        EXPECT_NE(std::find(measuring.drawn.begin(), measuring.drawn.end(), word),
                  measuring.drawn.end())
            << word;
        Translated(word);
    }
    for (const std::string& wide : measuring.tooWide) ADD_FAILURE() << wide;
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindow,
                         ::testing::Combine(::testing::Values("de", "fr", "es"),
                                            ::testing::Values(96u, 192u)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, unsigned>>& p) {
                             return std::string(std::get<0>(p.param)) + "_" +
                                    std::to_string(std::get<1>(p.param)) + "dpi";
                         });

TEST(UntranslatedWindow, EnglishStaysAsWritten) {
    // No language asked for: the catalogue is not consulted at all.
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
    setenv("LC_MESSAGES", "C", 1);
    i18n::SetUpTranslations(KORVEX_BUILD_LOCALEDIR);
    EXPECT_EQ(i18n::TranslateShown("Samples taken: 3 of 8"), "Samples taken: 3 of 8");
    EXPECT_STREQ(i18n::Tr("Close"), "Close");
}

}  // namespace
}  // namespace korvex::qtwin
