// The program's own reader of compiled catalogues (Windows has no libintl):
// the build's catalogues as msgfmt wrote them, both byte orders, and
// catalogues cut short or pointing outside themselves, which must be
// refused, never read past their end. Then which catalogue a user's
// environment and system language choose.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "i18n/language_choice.h"
#include "i18n/mo_catalogue.h"

#ifndef KORVEX_BUILD_LOCALEDIR
#error "the tests need the build's compiled catalogues"
#endif

namespace korvex::i18n {
namespace {

// A catalogue of the given pairs laid out as msgfmt does, in either order.
std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& pairs,
                    bool bigEndian = false) {
    std::string out;
    // Writes four bytes in the chosen order: 0x950412de comes out as de 12 04 95, or as 95 04 12
    // de when big-endian.
    const auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    };
    const auto n = static_cast<std::uint32_t>(pairs.size());
    // The header is seven words, 28 bytes, and each table has 8 bytes per pair, a length and an
    // offset. With one pair the originals' table is at 28, the translations' at 36 and the strings
    // begin at 44.
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t text = translations + 8 * n;
    // The magic number goes through the same byte order as the rest, which is how a reader tells
    // the two orders apart. The two zeros that end the header say that there is no hash table.
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    word(0);
    word(0);
    std::string strings;
    std::vector<std::uint32_t> table;
    // All originals come before all translations, matching the order of the two tables. The pairs
    // are written as given, while msgfmt sorts by original, so callers should pass them sorted.
    for (int side = 0; side < 2; ++side) {
        for (const auto& [english, translated] : pairs) {
            const std::string& s = side == 0 ? english : translated;
            // The length leaves out the closing nul, though the nul takes up space: Apply is 5 at
            // 44, and Anwenden is 8 at 50.
            table.push_back(static_cast<std::uint32_t>(s.size()));
            table.push_back(text + static_cast<std::uint32_t>(strings.size()));
            strings += s;
            strings.push_back('\0');
        }
    }
    for (const std::uint32_t v : table) word(v);
    return out + strings;
}

TEST(MoCatalogue, ReadsTheBuildsCatalogueAsGettextWould) {
    std::string error;
    const auto de = MoCatalogue::Load(
        std::string(KORVEX_BUILD_LOCALEDIR) + "/de/LC_MESSAGES/korvex-tool.mo", error);
    ASSERT_TRUE(de) << error;
    // Stops the test on a null result, which the string comparison below is not meant to receive.
    ASSERT_NE(de->Find("no file name given"), nullptr);
    EXPECT_STREQ(de->Find("no file name given"), "kein Dateiname angegeben");
    EXPECT_EQ(de->Find("a text no catalogue has"), nullptr);
    // The header's empty msgid is no translation of anything, but is kept.
    EXPECT_EQ(de->Find(""), nullptr);
    EXPECT_NE(de->Header().find("Language: de\n"), std::string::npos) << de->Header();
}

TEST(MoCatalogue, ReadsBothByteOrdersAndKeepsThePluralsSingular) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"Apply", "Anwenden"},
        {"one file\0%d files", std::string("eine Datei\0%d Dateien", 21)},
        {"untranslated", ""}};
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::string error;
        const auto mo = MoCatalogue::Parse(MoBytes(pairs, big), error);
        ASSERT_TRUE(mo) << error;
        EXPECT_STREQ(mo->Find("Apply"), "Anwenden");
        EXPECT_STREQ(mo->Find("one file"), "eine Datei");
        // An empty translation counts as none, so the caller gets null and not an empty text to
        // show.
        EXPECT_EQ(mo->Find("untranslated"), nullptr);
    }
}

TEST(MoCatalogue, RefusesWhatIsNotAWholeCatalogue) {
    // 59 bytes: 44 of header and tables, then 6 and 9 bytes of strings with their nuls. The
    // damaged copies below are made from these positions.
    const std::string good = MoBytes({{"Apply", "Anwenden"}});
    std::string offsetOutside = good;
    // Byte 40 is the low byte of the little-endian offset in the translation's entry, which starts
    // at 36. The offset goes from 50 to 127, beyond the 59 bytes.
    offsetOutside[28 + 8 + 4] = '\x7f';  // the translation's offset far past the end
    std::string noNul = good;
    noNul.back() = 'x';  // the last string runs into the end
    // Each cut ends in a different part: 12 bytes are less than the header, 32 stop inside the
    // first table entry, and 55 leave the tables whole but end before the translation does, at 58.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"not a catalogue", "msgid \"Apply\"\nmsgstr \"Anwenden\"\n"},
        {"header cut short", good.substr(0, 12)},
        {"table cut short", good.substr(0, 32)},
        {"strings cut short", good.substr(0, good.size() - 4)},
        {"offset outside", offsetOutside},
        {"string without its nul", noNul}};
    for (const auto& [name, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(MoCatalogue::Parse(bytes, error)) << name;
        // A refusal has to give a reason as well.
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    EXPECT_FALSE(MoCatalogue::Load(std::string(KORVEX_BUILD_LOCALEDIR) + "/xx/none.mo", error));
    EXPECT_FALSE(error.empty());
}

// The environment lists just the variables that are set, and an empty system language means that
// none is known. The rows never touch the process's own environment.
struct LanguageCase {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* system;
    std::vector<std::string> languages;
};

// GoogleTest finds this by the argument's type and prints the row's name instead of its raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class Languages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, FollowGettextsOrderThenTheSystem) {
    const LanguageCase& c = GetParam();
    // Answers as getenv does, null for a variable that is not set. The pointers lead into the
    // row's own strings, which outlive the call.
    const auto lookup = [&](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(PreferredLanguages(lookup, c.system), c.languages);
}

// The first of LC_ALL, LC_MESSAGES, LANG and the system that is set gives the locale. LANGUAGE
// then replaces it as the list, unless the locale is plain C, which leaves the list empty. So
// LANG=de_DE with LANGUAGE=:fr:: gives only fr, and the system's de-DE is rewritten as de_DE.
INSTANTIATE_TEST_SUITE_P(
    Cases, Languages,
    ::testing::Values(
        LanguageCase{"LanguageListFirst",
                     {{"LANGUAGE", "fr:de"}, {"LANG", "es_ES.UTF-8"}},
                     "en-US",
                     {"fr", "de"}},
        LanguageCase{"LcAllBeforeLang", {{"LC_ALL", "de_DE"}, {"LANG", "fr_FR"}}, "", {"de_DE"}},
        LanguageCase{
            "LcMessagesBeforeLang", {{"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, "", {"es_ES"}},
        LanguageCase{"SystemLanguageLast", {}, "de-DE", {"de_DE"}},
        LanguageCase{"LanguageWithTheSystemsLocale", {{"LANGUAGE", "es"}}, "de-DE", {"es"}},
        LanguageCase{"CLocaleIgnoresLanguage", {{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "de-DE", {}},
        LanguageCase{
            "CUtf8HeedsLanguage", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "C.UTF-8"}}, "", {"de"}},
        LanguageCase{"NothingKnown", {}, "", {}},
        LanguageCase{"EmptyListEntries", {{"LANGUAGE", ":fr::"}, {"LANG", "de_DE"}}, "", {"fr"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CatalogueNames, MostSpecificFirstAndNoneForEnglish) {
    // The encoding is dropped and the modifier kept; a name with the country comes before one
    // without it.
    EXPECT_EQ(CatalogueNames("de_DE.UTF-8@euro"),
              (std::vector<std::string>{"de_DE@euro", "de_DE", "de@euro", "de"}));
    EXPECT_EQ(CatalogueNames("fr_CA"), (std::vector<std::string>{"fr_CA", "fr"}));
    EXPECT_EQ(CatalogueNames("es"), (std::vector<std::string>{"es"}));
    // The program's own texts are English, so these locales need no catalogue and give no name to
    // look for.
    for (const char* english : {"C", "C.UTF-8", "POSIX", "en", "en_GB.UTF-8"}) {
        EXPECT_TRUE(CatalogueNames(english).empty()) << english;
    }
}

}  // namespace
}  // namespace korvex::i18n
