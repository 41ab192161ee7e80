/*
 * Connects the program to gettext. Setup binds a catalogue folder to one domain, and Tr looks
 * texts up in that same domain unless a process-wide atomic count of live English-only scopes is
 * above zero. Format touches none of that state and only builds strings.
 */
#include "i18n/translate.h"

#include <libintl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef KORVEX_LOCALEDIR
#define KORVEX_LOCALEDIR "/usr/share/locale"
#endif

namespace korvex::i18n {

void SetUpTranslations(const std::string& localeDir) {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_NUMERIC, "C");
    bindtextdomain(kDomain, localeDir.c_str());
    // Without this gettext would convert translations to the character set of the user's locale;
    // now they come out as UTF-8 everywhere.
    bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string CatalogueFolder() {
    // The build puts its compiled catalogues in "locale" beside the program.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path built = self.parent_path() / "locale";
        if (std::filesystem::is_directory(built, ec)) return built.string();
    }
    return KORVEX_LOCALEDIR;
}

namespace {
// A count, not a flag, so scopes may nest or overlap across threads: with two alive, ending one
// leaves 1 and Tr still answers in English.
std::atomic<int> g_englishOnly{0};
}  // namespace

EnglishOnly::EnglishOnly() { g_englishOnly.fetch_add(1); }
EnglishOnly::~EnglishOnly() { g_englishOnly.fetch_sub(1); }

const char* Tr(const char* english) {
    // An empty msgid would return the catalogue's header.
    if (!english || !*english) return english ? english : "";
    if (g_englishOnly.load() > 0) return english;
    return dgettext(kDomain, english);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // An encoding error (negative) and an empty result (0) both return an empty string.
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace korvex::i18n
