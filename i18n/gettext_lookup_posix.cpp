#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "i18n/catalogue_lookup.h"
#include "i18n/translate.h"

#ifndef KORVEX_LOCALEDIR
#define KORVEX_LOCALEDIR "/usr/share/locale"
#endif

// The catalogues through the C library's gettext.
namespace korvex::i18n {

void SetUpTranslations(const std::string& localeDir) {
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
    }
    return KORVEX_LOCALEDIR;
}

const char* Lookup(const char* english) { return dgettext(kDomain, english); }

}  // namespace korvex::i18n
