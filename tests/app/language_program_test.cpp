// The program in the user's language, started as a user would with a real
// locale of that language: the help and the terminal actions' messages
// translated, English without one, and the event log of a headless run the
// same byte for byte whatever the language (numbers keep their C form).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        // Usage errors and the line under them.
        {"de",
         "de_DE.UTF-8",
         {"--simulat"},
         2,
         "",
         "korvex-tool: unbekannte Option „--simulat“; meinten Sie --simulate?\n"
         "(korvex-tool --help listet die Optionen auf)\n"},
        {"de",
         "de_DE.UTF-8",
         {"--scale", "9"},
         2,
         "",
         "--scale erwartet einen Faktor von 0.5 bis 4, nicht „9“"},
        {"fr",
         "fr_FR.UTF-8",
         {"--simulate", "--save"},
         2,
         "",
         "--save demande un argument : FICHIER (- pour la sortie standard)"},
        {"es",
         "es_ES.UTF-8",
         {"--json"},
         2,
         "",
         "korvex-tool: --json va con --dump o --games-see\n"},
        {"de",
         "de_DE.UTF-8",
         {"--headless"},
         2,
         "",
         "korvex-tool: --scenario DATEI ist erforderlich\nAufruf: korvex-tool --headless"},
        {"fr",
         "fr_FR.UTF-8",
         {"--headless", "--help"},
         0,
         "utilisation : korvex-tool --headless",
         ""},
        // A recording that is not one: the place in the language, the line's
        // fault as the file format names it.
        {"de",
         "de_DE.UTF-8",
         {"--replay", "not-a-recording.rec", "--list"},
         2,
         "",
         "korvex-tool: not-a-recording.rec, Zeile 2: not a recording line"},
        {"fr",
         "fr_FR.UTF-8",
         {"--simulate", "--record", "no-such-folder/link.rec", "--list"},
         2,
         "",
         "korvex-tool: impossible d'écrire l'enregistrement no-such-folder/link.rec ("},
        // Why a file could not be written, in the language around the
        // system's own reason.
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--save", "no-such-folder/cal.json"},
         1,
         "",
         "korvex-tool: im Ordner no-such-folder kann nicht gespeichert werden: "},
        {"es",
         "es_ES.UTF-8",
         {"--simulate", "--save", "not-a-recording.rec/cal.json"},
         1,
         "",
         "korvex-tool: no se puede examinar not-a-recording.rec/cal.json: "},
        {"fr",
         "fr_FR.UTF-8",
         {"--simulate", "--bug-report", "/dev/null"},
         2,
         "",
         "/dev/null n'est pas un fichier ordinaire (un périphérique"},
        // The terminal actions' headings; the values' names are the
        // calibration file's fields and stay, and columns line up by
        // characters, not bytes.
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--dump"},
         0,
         "Schalthebel\n  Pfad            sim:shifter0\n",
         ""},
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--dump"},
         0,
         "H8-Kalibrierung (Reihenfolge im Gerät)\n  odd_limit       170\n",
         ""},
        {"fr",
         "fr_FR.UTF-8",
         {"--simulate", "--dump"},
         0,
         "  n° de série     729K117B000123\n",
         ""},
        {"es", "es_ES.UTF-8", {"--simulate", "--dump"}, 0, "Ganancias guardadas\n  h8 ", ""},
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--list"},
         0,
         "PFAD          PRODUKT        SERIENNUMMER    FIRMWARE  ZUGRIFF\n"
         "sim:shifter0  main (0xC17B)  729K117B000123  1.2       ja\n",
         ""},
        {"fr",
         "fr_FR.UTF-8",
         {"--simulate", "--list"},
         0,
         "CHEMIN        PRODUIT        N° DE SÉRIE     MICROLOGICIEL  ACCÈS\n",
         ""},
        {"de",
         "de_DE.UTF-8",
         {"--simulate", "--backups"},
         0,
         "Keine Sicherung des Schalthebels",
         ""},
        // No display at all (the runner takes away every display variable).
        {"de",
         "de_DE.UTF-8",
         {},
         1,
         "",
         "korvex-tool: keine Anzeige, auf der sich das Fenster öffnen kann (DISPLAY und "
         "WAYLAND_DISPLAY sind nicht gesetzt)"},
    };
    const korvex::testing::TempFolder temp;
    std::ofstream(temp.Path() / "not-a-recording.rec") << "# a comment\nhello\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.args.empty() ? "" : c.args.front()));
        // The backups row must see this test's own empty data folder, not the user's.
        auto env = Language(c.lang, c.locale);
        env["XDG_DATA_HOME"] = (temp.Path() / "data").string();
        const Outcome o = Start(c.args, env, temp.Path());
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

// The refusals of a calibration file, before any shifter is touched: the
// reason and the "nothing was written" around it in the language.
TEST(ProgramInALanguage, CalibrationFileRefusalsSpeakIt) {
    const korvex::testing::TempFolder temp;
    const fs::path empty = temp.Path() / "empty.json";
    const fs::path noFormat = temp.Path() / "no-format.json";
    std::ofstream(empty).flush();
    std::ofstream(noFormat) << "{\"format_version\": 1}\n";
    // Broken JSON: no colon after a field name, then a file that ends early.
    const fs::path noColon = temp.Path() / "no-colon.json";
    const fs::path cutShort = temp.Path() / "cut-short.json";
    std::ofstream(noColon) << "{\n  \"format\" 1\n}\n";
    std::ofstream(cutShort) << "{\"format\": ";
    // A calibration the window would never store: limits closer than 10.
    const fs::path closeLimits = temp.Path() / "close-limits.json";
    {
        const Outcome saved =
            Start({"--simulate", "--save", "-"}, Language("", "C.UTF-8"), temp.Path());
        std::string text = saved.out;
        const std::string odd = "\"odd_limit\": 170";
        ASSERT_NE(text.find(odd), std::string::npos) << text;
        text.replace(text.find(odd), odd.size(), "\"odd_limit\": 95");
        std::ofstream(closeLimits) << text;
    }
    struct Case {
        const char* lang;
        const char* locale;
        std::string file;
        std::string err;
    };
    const Case cases[] = {
        {"de", "de_DE.UTF-8", empty.string(),
         "korvex-tool: " + empty.string() + ", die Datei ist leer; nichts wurde geschrieben\n"},
        {"de", "de_DE.UTF-8", noFormat.string(),
         "korvex-tool: " + noFormat.string() +
             ", Zeile 1, Spalte 1: format fehlt; nichts wurde geschrieben\n"},
        {"de", "de_DE.UTF-8", noColon.string(),
         "korvex-tool: " + noColon.string() +
             ", Zeile 2, Spalte 12: erwartet wurde ':' nach dem Feldnamen \"format\", gefunden "
             "wurde „1“; nichts wurde geschrieben\n"},
        {"es", "es_ES.UTF-8", cutShort.string(),
         "korvex-tool: " + cutShort.string() +
             ", línea 1, columna 12: se esperaba un valor (un objeto, una lista, texto entre "
             "comillas dobles, un número, true, false o null), se encontró el final del archivo; "
             "no se escribió nada\n"},
        {"fr", "fr_FR.UTF-8", temp.Path().string(),
         "korvex-tool: " + temp.Path().string() +
             " est un dossier, pas un fichier de calibrage ; rien n'a été écrit\n"},
        {"de", "de_DE.UTF-8", closeLimits.string(),
         "korvex-tool: " + closeLimits.string() +
             ": H8-Grenze gerade ist 86, das Feintuning hält den Wert bei mindestens 10 und "
             "mindestens 10 unter Grenze ungerade (95); Grenze ungerade ist 95, das Feintuning "
             "hält den Wert bei höchstens 245 und mindestens 10 über Grenze gerade (86); nichts "
             "wurde geschrieben\n"},
        {"es", "es_ES.UTF-8", (temp.Path() / "missing.json").string(),
         "korvex-tool: " + (temp.Path() / "missing.json").string() + " no se puede leer: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.file);
        const Outcome o =
            Start({"--simulate", "--restore", c.file}, Language(c.lang, c.locale), temp.Path());
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
    }
}

// The bug report's messages are the user's; the report itself stays English
// for the developer who reads it, the terminal actions it runs included.
TEST(ProgramInALanguage, BugReportTellsInItAndWritesEnglish) {
    const korvex::testing::TempFolder temp;
    const fs::path report = temp.Path() / "report.txt";
    const Outcome o =
        Start({"--bug-report", report.string()}, Language("de", "de_DE.UTF-8"), temp.Path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Fehlerbericht " + report.string() +
                         " geschrieben; er enthält die Seriennummer des Schalthebels: lesen Sie "
                         "ihn, bevor Sie ihn senden\n");
    const std::string text = korvex::testing::Slurp(report);
    // No shifter on the test machine: --list says so, in English.
    EXPECT_NE(text.find("korvex-tool: no shifter found"), std::string::npos) << text;
    EXPECT_EQ(text.find("Schalthebel"), std::string::npos) << text;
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
