// The catalogues on Windows: no libintl there, so the program reads its .mo
// files itself, in the language the environment or the system names.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "i18n/catalogue_lookup.h"
#include "i18n/language_choice.h"
#include "i18n/mo_catalogue.h"
#include "i18n/translate.h"
#include "platform/utf8_path.h"
#include "platform/windows_api_win32.h"

namespace korvex::i18n {

namespace {

using Catalogues = std::vector<MoCatalogue>;

// Replaced whole by each set-up and never freed: a translation handed out
// lives as long as the program, on any thread.
std::atomic<const Catalogues*> g_catalogues{nullptr};

std::string SystemLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                         LOCALE_NAME_MAX_LENGTH, 0) <= 0) {
        return {};
    }
    return Utf8FromPath(std::filesystem::path(name));
}

std::mutex g_pointLock;
std::string g_decimalPoint = ".";

// The separator of LC_ALL, LC_NUMERIC or LANG's locale when one is set ("C"
// and "POSIX" have "."), else of the user's own regional setting.
std::string LocaleDecimalPoint() {
    std::wstring name;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string locale = value;
        locale = locale.substr(0, locale.find_first_of(".@"));
        if (locale == "C" || locale == "POSIX") return ".";
        for (char& c : locale) c = c == '_' ? '-' : c;
        name = PathFromUtf8(locale).wstring();
        break;
    }
    wchar_t point[8] = {};
    if (GetLocaleInfoEx(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), LOCALE_SDECIMAL,
                        point, 8) <= 1) {
        return ".";
    }
    return Utf8FromPath(std::filesystem::path(point));
}

}  // namespace

void SetUpTranslations(const std::string& localeDir) {
    {
        const std::lock_guard<std::mutex> lock(g_pointLock);
        g_decimalPoint = LocaleDecimalPoint();
    }
    auto catalogues = std::make_unique<Catalogues>();
    const auto environment = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    for (const std::string& language : PreferredLanguages(environment, SystemLanguage())) {
        for (const std::string& name : CatalogueNames(language)) {
            std::string error;
            const std::string path =
                localeDir + "/" + name + "/LC_MESSAGES/" + std::string(kDomain) + ".mo";
            if (auto catalogue = MoCatalogue::Load(path, error)) {
                catalogues->push_back(std::move(*catalogue));
                break;
            }
        }
    }
    g_catalogues.store(catalogues.release(), std::memory_order_release);
}

std::string CatalogueFolder() {
    // The catalogues are in "locale" beside the program, built or installed.
    std::vector<wchar_t> self(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return "locale";
        if (n < self.size()) break;
        self.resize(self.size() * 2);
    }
    return Utf8FromPath(std::filesystem::path(self.data()).parent_path() / "locale");
}

std::string CatalogueHeader() {
    const Catalogues* catalogues = g_catalogues.load(std::memory_order_acquire);
    return catalogues && !catalogues->empty() ? catalogues->front().Header() : std::string();
}

std::string EnvironmentDecimalPoint() {
    const std::lock_guard<std::mutex> lock(g_pointLock);
    return g_decimalPoint;
}

const char* Lookup(const char* english) {
    if (const Catalogues* catalogues = g_catalogues.load(std::memory_order_acquire)) {
        for (const MoCatalogue& catalogue : *catalogues) {
            if (const char* found = catalogue.Find(english)) return found;
        }
    }
    return english;
}

}  // namespace korvex::i18n
