// The program in the user's language, started as a user would with a real
// locale of that language: the help and the terminal actions' messages
// translated, English without one, and the event log of a headless run the
// same byte for byte whatever the language (numbers keep their C form).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"
#include "support/temp_folder.h"

namespace korvex::app {
namespace {

namespace fs = std::filesystem;
using korvex::testing::Outcome;
using korvex::testing::Start;

std::map<std::string, std::string> Language(const std::string& lang, const std::string& locale) {
    // An empty LC_ALL counts as unset; an empty LANGUAGE leaves LANG alone.
    return {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", locale}, {"LANGUAGE", lang}};
}

TEST(ProgramInALanguage, TheLocalesItUsesExist) {
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8"}) {
        locale_t l = newlocale(LC_ALL_MASK, locale, nullptr);
        EXPECT_NE(l, nullptr) << locale << " is not generated (scripts/install-deps.sh does it)";
        if (l) freelocale(l);
    }
}

TEST(ProgramInALanguage, HelpAndMessagesSpeakIt) {
    struct Case {
        const char* lang;
        const char* locale;
        std::vector<std::string> args;
        int status;
        const char* out;  // a part of standard output
        const char* err;  // a part of standard error
    };
    const Case cases[] = {
        {"de", "de_DE.UTF-8", {"--help"}, 0, "Aufruf: korvex-tool [Optionen]", ""},
        {"de", "de_DE.UTF-8", {"--help"}, 0, "Aktionen ohne Fenster", ""},
        {"fr", "fr_FR.UTF-8", {"--help"}, 0, "Utilisation : korvex-tool [options]", ""},
        {"es", "es_ES.UTF-8", {"--help"}, 0, "Uso: korvex-tool [opciones]", ""},
        {"", "C.UTF-8", {"--help"}, 0, "Usage: korvex-tool [options]", ""},
        // A language without a catalogue: English.
        {"it", "C.UTF-8", {"--help"}, 0, "Usage: korvex-tool [options]", ""},
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--list", "--device", "/dev/nowhere"},
         1,
         "",
         "korvex-tool: kein Schalthebel unter /dev/nowhere\n"},
        {"es",
         "es_ES.UTF-8",
         {"--simulate", "--dump", "--device", "/dev/nowhere"},
         1,
         "",
         "no hay ninguna palanca en /dev/nowhere (korvex-tool --list"},
    };
    const korvex::testing::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.args.front());
        const Outcome o = Start(c.args, Language(c.lang, c.locale), temp.Path());
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

TEST(ProgramInALanguage, EventLogStaysTheSame) {
    const char* source = std::getenv("KORVEX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // A run whose log holds decimal numbers (the gain in percent).
    const fs::path scenario = fs::path(source) / "scenarios" / "fine-tune-apply.json";
    const std::string golden =
        korvex::testing::Slurp(fs::path(source) / "scenarios" / "fine-tune-apply.events.jsonl");
    ASSERT_NE(golden.find(".0 %"), std::string::npos);
    const korvex::testing::TempFolder temp;
    for (const auto& [lang, locale] : {std::pair{"de", "de_DE.UTF-8"}, {"fr", "fr_FR.UTF-8"}}) {
        SCOPED_TRACE(locale);
        const Outcome o = Start({"--headless", "--scenario", scenario.string()},
                                Language(lang, locale), temp.Path());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out == golden) << "the event log changed with the language";
    }
}

}  // namespace
}  // namespace korvex::app
