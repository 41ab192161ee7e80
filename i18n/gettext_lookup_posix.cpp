#include <langinfo.h>
#include <libintl.h>
#include <locale.h>

#include <clocale>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "i18n/catalogue_lookup.h"
#include "i18n/translate.h"

#ifndef KORVEX_LOCALEDIR
#define KORVEX_LOCALEDIR "/usr/share/locale"
#endif
#ifndef KORVEX_LOCALEDIR_FROM_BINDIR
#define KORVEX_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif

// The catalogues through the C library's gettext.
namespace korvex::i18n {

namespace {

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

std::string EnvironmentDecimalPoint() {
    const std::lock_guard<std::mutex> lock(g_pointLock);
    return g_decimalPoint;
}

std::string CatalogueHeader() {
    // The translation of the empty text is the catalogue's header (Tr never
    // asks for it; a variable keeps xgettext from taking it for an entry).
    const char* const headerKey = "";
    return dgettext(kDomain, headerKey);
}

const char* Lookup(const char* english) { return dgettext(kDomain, english); }

}  // namespace korvex::i18n
