// Every text the dialog shows has its translation in each shipped language:
// the status line over a sweep of the dialog's states, and every control
// text of the golden headless runs. A new text the dialog starts to show
// without an entry in the catalogues (or in the window's formats) fails
// here, naming it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "shell/status_text.h"
#include "support/dialog_fixture.h"
#include "support/environment.h"

#ifndef KORVEX_BUILD_LOCALEDIR
#error "the tests need the build's compiled catalogues"
#endif

namespace korvex::testing {
namespace {

namespace fs = std::filesystem;

// The same word or form in the language as in English.
bool SameInLanguage(const std::string& language, const std::string& english) {
    // rfind with position 0 matches only at the start, so this is a prefix test, and the number
    // after the prefix may vary.
    return language == "de" && english.rfind("Gain: ", 0) == 0;
}

// A status text can hold several messages, one to a line. Splitting them lets each be looked up by
// itself, and the set keeps one copy of a message that many states share. Empty lines are dropped,
// as there is nothing in them to translate.
std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.insert(line);
    }
    return lines;
}

class DialogTexts : public DialogFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // LC_ALL outranks LC_MESSAGES, so it has to go first. The locale is C.UTF-8 and not plain
        // C, because under plain C gettext ignores LANGUAGE, which is what picks the language
        // here. The environment must be complete before the translations are set up.
        ClearEnvironment("LC_ALL");
        SetEnvironment("LC_MESSAGES", "C.UTF-8");
        SetEnvironment("LANGUAGE", GetParam());
        i18n::SetUpTranslations(KORVEX_BUILD_LOCALEDIR);
    }

    void ExpectTranslated(const std::string& english) {
        // A text that comes back unchanged counts as untranslated, so wording that is rightly the
        // same in both languages has to be let through before the comparison.
        if (SameInLanguage(GetParam(), english)) return;
        EXPECT_NE(i18n::TranslateShown(english), english)
            << "no " << GetParam() << " translation of \"" << english << "\"";
    }

    // The status line's lines with the dialog set up as given.
    void Collect(const std::function<void(CZentraGearShiftDlg&)>& setup, bool linked = true) {
        // The old dialog goes first, so that no step, sample or edit mark leaks from one state of
        // the sweep into the next. The link is opened before the setup runs, which lets a setup
        // feed reports or set steps on a linked dialog.
        dlg.reset();
        auto& d = Dialog();
        if (linked) OpenFakeLink();
        setup(d);
        const std::set<std::string> lines = Lines(DialogStatus(d).Text());
        status.insert(lines.begin(), lines.end());
    }

    std::set<std::string> status;
};

TEST_P(DialogTexts, EveryStatusLineIsTranslated) {
    // The states before a step is known: no link, a link with nothing set, and a blank serial
    // number.
    Collect([](auto&) {}, false);
    Collect([](auto&) {});
    Collect([](auto& d) { d.Steps().SetWord(SERIAL_STATE_BLANK); });
    for (const bool sequential : {false, true}) {
        // Both arms must give the same array type for the conditional to compile, so each mode
        // lists the same number of steps.
        const auto steps = sequential
                               ? std::array{STEP_SEQ_CALIBRATION, STEP_SEQ_TEST, STEP_SEQ_FINE_TUNE}
                               : std::array{STEP_H8_CALIBRATION, STEP_H8_TEST, STEP_H8_FINE_TUNE};
        for (const auto step : steps) {
            // Progress runs over the indexes of the ten test lines, 0 to 7 for H8 and 8 and 9 for
            // sequential. Both modes go through the full range, including values that belong to
            // the other mode.
            for (int progress = 0; progress <= 9; ++progress) {
                for (const int samples : {0, 3, 8}) {
                    for (const bool flag : {false, true}) {
                        Collect([=](auto& d) {
                            // 0x400 is the mode switch's bit in the buttons word; the lever has to
                            // agree with the mode whose step is set below.
                            if (sequential) d.Lever().SetButtons(0x400);
                            // The word is written directly, past the rules for changing steps, so
                            // each combination is reached without a user's path to it. The step
                            // goes into bits 8 to 15 for sequential and 16 to 23 for H8: the H8
                            // test gives 0x000C0004.
                            d.Steps().SetWord(
                                SERIAL_STATE_PRESENT |
                                (static_cast<std::uint32_t>(step) << (sequential ? 8 : 16)));
                            d.Steps().SetTestProgress(progress);
                            // The order matters: the fill writes all lines, then the line under
                            // test is set apart. With the flag the others stand at 2, which is
                            // passed, and this one at 1, half way; without it all are 0.
                            d.Steps().FillTestLines(flag ? 2 : 0);
                            d.Steps().SetTestLine(static_cast<std::size_t>(progress), flag ? 1 : 0);
                            d.Sampler().SetSamples(samples);
                            d.Sampler().SetUpdates(flag ? 1 : 0);
                            if (flag) {
                                d.TuneEditor().MarkEdited();
                            } else {
                                d.TuneEditor().MarkSaved();
                            }
                        });
                    }
                }
            }
        }
    }
    // What the fine-tune says the shifter holds, and the passes before the
    // first H8 sample.
    for (const auto source : {CalibrationSource::Stored, CalibrationSource::NotStored,
                              CalibrationSource::AsHeld, CalibrationSource::Restored}) {
        Collect([=](auto& d) {
            d.Steps().SetWord(SERIAL_STATE_PRESENT | (STEP_H8_FINE_TUNE << 16));
            d.SetSource(false, source);
        });
    }
    for (const bool gainChanged : {false, true}) {
        Collect([=, this](auto& d) {
            // Here the messages depend on what happened during a pass, so the step is entered by
            // the dialog's own call and real reports follow, instead of a word and counters being
            // set.
            d.SetStepH8(STEP_H8_CALIBRATION);
            Advance(1000);  // past any skip window
            // The lever rests at 128,128 with gain 9 in each report, so only the buttons and the
            // time between reports differ.
            const auto report = [&d](int buttons) {
                const Report r = Status(buttons, 128, 128, 9);
                d.HandleStatusReport(r.data());
            };
            if (gainChanged) {
                // A gain change, and a report within its settle time.
                report(0);
                Advance(10);
                report(0);
            }
            // Through every gate and back.
            report(0xFF);
            report(0);
        });
    }
    // The sweep reached every step of both modes.
    for (const char* step : {"Step 1 of 3: H8 calibration", "Step 2 of 3: H8 test",
                             "Step 1 of 3: sequential calibration", "Step 2 of 3: sequential test",
                             "Step 3 of 3: fine-tune", "Engage reverse, then leave it (1 of 2)",
                             "That pass gave no sample: push the lever fully into each gear and "
                             "hold it there a moment",
                             "The gain changed during that pass, which starts the measuring over: "
                             "go through every gear again"}) {
        // The translation check sees only lines that were collected. Without this, a sweep that no
        // longer reached a step would pass with that step's texts untested.
        EXPECT_TRUE(status.count(step)) << step;
    }
    // Checked after the sweep, so a missing translation is reported once and not for each state
    // that shows it.
    for (const std::string& line : status) ExpectTranslated(line);
}

TEST_P(DialogTexts, EveryControlTextOfTheGoldenRunsIsTranslated) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    // Stops here when the variable is unset, since a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    std::set<std::string> texts;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "scenarios")) {
        if (entry.path().string().find(".events.jsonl") == std::string::npos) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            // {"t":..,"control":ID,"text":"...",...}: the serial box's number aside.
            if (line.find("\"control\":") == std::string::npos ||
                line.find("\"control\":1015,") != std::string::npos) {
                // The comma in the pattern ends the number, so a longer control ID that begins
                // with 1015 is still checked.
                continue;
            }
            const std::size_t at = line.find("\"text\":\"");
            // A control line without a text means that the recording's format is not what this
            // scan expects; it fails instead of passing the line over.
            ASSERT_NE(at, std::string::npos) << line;
            std::string shown;
            // The text starts 8 characters on, after "text":" itself, and ends at the first quote
            // without a backslash. An escaped n becomes a line break; for other escapes the
            // character after the backslash is kept, so \" gives a quote.
            for (std::size_t i = at + 8; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    shown += line[i] == 'n' ? '\n' : line[i];
                } else {
                    shown += line[i];
                }
            }
            if (!shown.empty()) texts.insert(shown);
        }
    }
    // A text known to be in the recordings. It proves that files were found and that \n was
    // decoded; with an empty set the loop below would pass without checking a thing.
    EXPECT_TRUE(texts.count("Calibrate: 8\n"));
    // Control texts are looked up whole, line breaks included, unlike the status lines.
    for (const std::string& shown : texts) ExpectTranslated(shown);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::Values("de", "fr", "es"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // The language code becomes the end of the test's name, so a failing
                             // run shows which catalogue is concerned.
                             return std::string(p.param);
                         });

}  // namespace
}  // namespace korvex::testing
