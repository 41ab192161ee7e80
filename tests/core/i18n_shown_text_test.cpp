// The window's texts translated as whole sentences: a text found whole, a
// filled-in format translated and filled again (values kept, names inside
// translated in turn), several lines one by one, and anything unknown
// shown as it is. A small catalogue stands in for gettext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "i18n/shown_text.h"
#include "i18n/translate.h"
#include "support/environment.h"

namespace korvex::i18n {
namespace {

const std::map<std::string, std::string> kCatalogue = {
    {"Adjust", "Anpassen"},
    {"gear 3", "Gang 3"},
    {"reverse", "Rückwärtsgang"},
    {"Samples taken: %d of 8", "Messpunkte: %d von 8"},
    {"Samples taken: %d of 8; finding the gain (%s)", "Gain wird gesucht (%2$s), %1$d von 8"},
    {"Gain: %.1f %%", "Verstärkung: %.1f %%"},
    {"Engage %s, then leave it (%d of 2)", "%s einlegen, dann loslassen (%d von 2)"},
    {"Boundary 1-3: %d", "Linie 1-3: %d"},
    {"Calibrate: %d\n", "Kalibriert: %d\n"},
    {"Step 1 of 3: H8 calibration", "Schritt 1 von 3: H8-Kalibrierung"},
    {"The shifter at %s is in use by another korvex-tool (process %d)",
     "%s: von korvex-tool belegt (Prozess %d)"},
    {"%s; linking as soon as it is free.", "%s; Verbindung folgt."},
    {"The shifter does not hold the values of %s: %s", "Der Schalthebel enthält nicht %s: %s"},
    {"%s %d written, %d read back", "%s: %d geschrieben, %d gelesen"},
    {"boundary 6-R", "Linie 6-R"},
    {"analog mode on written, off read back", "Analogmodus: an geschrieben, aus gelesen"},
};

std::string Look(const std::string& s) {
    const auto it = kCatalogue.find(s);
    return it == kCatalogue.end() ? s : it->second;
}

struct Case {
    const char* name;
    const char* english;
    const char* shown;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShownText : public ::testing::TestWithParam<Case> {};

TEST_P(ShownText, TranslatesWholeSentences) {
    EXPECT_EQ(TranslateShown(GetParam().english, Look), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownText,
    ::testing::Values(
        Case{"WholeText", "Adjust", "Anpassen"},
        Case{"NumberFilledIn", "Samples taken: 3 of 8", "Messpunkte: 3 von 8"},
        Case{"NegativeNumber", "Samples taken: -1 of 8", "Messpunkte: -1 von 8"},
        // The reordered translation takes each value from its own place.
        Case{"PositionalReorder", "Samples taken: 5 of 8; finding the gain (Gain: 12.5 %)",
             "Gain wird gesucht (Verstärkung: 12.5 %), 5 von 8"},
        Case{"DecimalKept", "Gain: 87.5 %", "Verstärkung: 87.5 %"},
        Case{"NameInsideTranslated", "Engage gear 3, then leave it (1 of 2)",
             "Gang 3 einlegen, dann loslassen (1 von 2)"},
        Case{"UnknownNameKept", "Engage gear 9, then leave it (0 of 2)",
             "gear 9 einlegen, dann loslassen (0 von 2)"},
        // Digits of the format's own text are no value.
        Case{"DigitsInFormat", "Boundary 1-3: 120", "Linie 1-3: 120"},
        Case{"DigitsInFormatMismatch", "Boundary 1-4: 120", "Boundary 1-4: 120"},
        Case{"NotANumber", "Samples taken: x of 8", "Samples taken: x of 8"},
        Case{"TrailingNewlineFormat", "Calibrate: 4\n", "Kalibriert: 4\n"},
        Case{"LineByLine", "Step 1 of 3: H8 calibration\nSamples taken: 2 of 8\nsomething else",
             "Schritt 1 von 3: H8-Kalibrierung\nMesspunkte: 2 von 8\nsomething else"},
        Case{"NestedFormats",
             "The shifter at /dev/hidraw4 is in use by another korvex-tool (process 4242); "
             "linking as soon as it is free.",
             "/dev/hidraw4: von korvex-tool belegt (Prozess 4242); Verbindung folgt."},
        // The time's colons are no separator; the value's name is translated too.
        Case{"BackupReadBack",
             "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: boundary 6-R 245 "
             "written, 244 read back",
             "Der Schalthebel enthält nicht 2026-12-15 11:50:00 UTC: Linie 6-R: 245 geschrieben, "
             "244 gelesen"},
        // The analog mode's difference is an entry of its own, whole.
        Case{"AnalogModeReadBack",
             "The shifter does not hold the values of 2026-12-15 11:50:00 UTC: analog mode on "
             "written, off read back",
             "Der Schalthebel enthält nicht 2026-12-15 11:50:00 UTC: Analogmodus: an geschrieben, "
             "aus gelesen"},
        // A format the catalogue does not translate leaves the text alone.
        Case{"UntranslatedFormat", "Gates passed: 3 of 8", "Gates passed: 3 of 8"},
        Case{"Unknown", "Serial 729K117B", "Serial 729K117B"}, Case{"Empty", "", ""}));

// A decimal the window shows takes the locale's separator, translated or
// not; whole numbers, a version's or a time's points and a text's own
// digits stay as they are.
TEST(ShownText, DecimalsTakeTheLocalesSeparator) {
    const struct {
        const char* english;
        const char* shown;
    } rows[] = {
        {"Gain: 571.5 %", "Verstärkung: 571,5 %"},
        {"Samples taken: 5 of 8; finding the gain (Gain: 12.5 %)",
         "Gain wird gesucht (Verstärkung: 12,5 %), 5 von 8"},
        {"Boundary 1-3: 120", "Linie 1-3: 120"},
        {"   FW ver : 1.2   ", "   FW ver : 1.2   "},
        {"Restored the values of 2026-12-15 11:50:00.5 UTC; every value read back matches",
         "Restored the values of 2026-12-15 11:50:00.5 UTC; every value read back matches"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TranslateShown(row.english, Look, ","), row.shown);
    }
    // Untranslated, the English format is filled again with the separator.
    const auto none = [](const std::string& s) { return s; };
    EXPECT_EQ(TranslateShown("Gain: 571.5 %", none, ","), "Gain: 571,5 %");
    EXPECT_EQ(TranslateShown("Gain: 571.5 %", none), "Gain: 571.5 %");
}

// The separator comes from the environment's locale; the program's own
// formatting stays C whatever the locale.
TEST(DecimalPoint, IsTheLocalesWhileTheProgramsNumbersStayC) {
    for (const auto& [locale, point] : {std::pair{"de_DE.UTF-8", ","}, std::pair{"C.UTF-8", "."},
                                        std::pair{"fr_FR.UTF-8", ","}}) {
        SCOPED_TRACE(locale);
        korvex::testing::ClearEnvironment("LC_ALL");
        korvex::testing::ClearEnvironment("LC_NUMERIC");
        korvex::testing::SetEnvironment("LANG", locale);
        SetUpTranslations("/nonexistent");
        EXPECT_EQ(DecimalPoint(), point);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 571.5);
        EXPECT_STREQ(text, "571.5");
        {
            const EnglishOnly english;
            EXPECT_EQ(DecimalPoint(), ".");
        }
    }
    korvex::testing::ClearEnvironment("LANG");
    SetUpTranslations("/nonexistent");
}

TEST(FillFormat, RefusesMissingValuesAndUnknownConversions) {
    const std::vector<std::string> one{"7"};
    std::string out;
    EXPECT_TRUE(FillFormat("%d%% of %1$d", one, out));
    EXPECT_EQ(out, "7% of 7");
    EXPECT_FALSE(FillFormat("%d and %d", one, out));
    EXPECT_FALSE(FillFormat("%2$d", one, out));
    EXPECT_FALSE(FillFormat("%p", one, out));
    EXPECT_FALSE(FillFormat("50%", one, out));
}

TEST(ShownFormats, EveryFormatMatchesTextsItFills) {
    // Each format, filled with a number or a word, is matched back to itself:
    // a format this scheme cannot read would never be translated.
    for (const char* format : ShownFormats()) {
        SCOPED_TRACE(format);
        std::string text;
        std::vector<std::string> values;
        std::string f = format;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i] != '%') continue;
            if (f[i + 1] == '%') {
                ++i;
                continue;
            }
            values.push_back(f.find('s', i) == i + 1 ? "word" : "42");
        }
        ASSERT_TRUE(FillFormat(format, values, text));
        const std::string marked = TranslateShown(text, [&](const std::string& s) {
            return s == format ? std::string("<") + format + ">" : s;
        });
        EXPECT_EQ(marked.front(), '<') << marked;
    }
}

}  // namespace
}  // namespace korvex::i18n
