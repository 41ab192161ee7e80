#include "i18n/translate.h"

#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#ifndef KORVEX_LOCALEDIR
#define KORVEX_LOCALEDIR "/usr/share/locale"
#endif
#ifndef KORVEX_LOCALEDIR_FROM_BINDIR
#define KORVEX_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif

namespace korvex::i18n {

namespace {
std::atomic<int> g_englishOnly{0};

std::mutex g_pointLock;
std::string g_decimalPoint = ".";

// The separator of the environment's numeric locale, asked of that locale
// alone: the process's own numbers stay C.
std::string LocaleDecimalPoint() {
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return ".";
    const char* point = nl_langinfo_l(RADIXCHAR, numeric);
    std::string text = point && *point ? point : ".";
    freelocale(numeric);
    return text;
}

}  // namespace

void SetUpTranslations(const std::string& localeDir) {
    {
        const std::lock_guard<std::mutex> lock(g_pointLock);
        g_decimalPoint = LocaleDecimalPoint();
    }
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_NUMERIC, "C");
    bindtextdomain(kDomain, localeDir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string CatalogueFolder() {
    // The build puts its compiled catalogues in "locale" beside the program.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path built = self.parent_path() / "locale";
        if (std::filesystem::is_directory(built, ec)) return built.string();
        // Installed: the catalogues lie where the same install put them
        // relative to the program, whatever the prefix or root it was
        // installed or unpacked under.
        const std::filesystem::path installed =
            (self.parent_path() / KORVEX_LOCALEDIR_FROM_BINDIR).lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return KORVEX_LOCALEDIR;
}

std::string DecimalPoint() {
    if (g_englishOnly.load() > 0) return ".";
    const std::lock_guard<std::mutex> lock(g_pointLock);
    return g_decimalPoint;
}

std::string CatalogueLanguage() {
    if (g_englishOnly.load() > 0) return {};
    // The translation of the empty text is the catalogue's header (Tr never
    // asks for it; a variable keeps xgettext from taking it for an entry).
    const char* const headerKey = "";
    const std::string header = dgettext(kDomain, headerKey);
    const std::string key = "\nLanguage: ";
    const auto at = ("\n" + header).find(key);
    if (at == std::string::npos) return {};
    const auto from = at + key.size() - 1;
    return header.substr(from, header.find('\n', from) - from);
}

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
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace korvex::i18n
