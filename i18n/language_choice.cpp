/*
 * Turns the environment and the system's language into an ordered list of locale names, then one
 * locale name into the catalogue folders worth trying. A caller runs PreferredLanguages first and
 * passes each result to CatalogueNames. Neither touches the disk or keeps state: the variables
 * come through the callback.
 */
#include "i18n/language_choice.h"

#include <algorithm>

namespace korvex::i18n {

namespace {

// The untranslated locale, under which gettext heeds no LANGUAGE either
// ("C.UTF-8" is not it).
bool English(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX";
}

std::string Set(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value ? value : "";
}

}  // namespace

std::vector<std::string> PreferredLanguages(const EnvironmentLookup& environment,
                                            const std::string& systemLanguage) {
    std::string locale;
    // An empty variable counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Set(environment, name);
        if (!locale.empty()) break;
    }
    if (locale.empty()) {
        locale = systemLanguage;
        std::replace(locale.begin(), locale.end(), '-', '_');
    }
    // As with gettext, LANGUAGE is not heeded under the C locale.
    if (English(locale)) return {};
    std::vector<std::string> languages;
    const std::string list = Set(environment, "LANGUAGE");
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(':', at), list.size());
        // Empty entries are skipped: "de::fr" gives de and fr. A list of colons alone leaves
        // nothing, and the locale is used below.
        if (end > at) languages.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    if (languages.empty()) languages.push_back(locale);
    return languages;
}

std::vector<std::string> CatalogueNames(const std::string& language) {
    std::string name = language, modifier;
    // The modifier must be taken off before the codeset: cutting "de_DE.UTF-8@euro" at the dot
    // first would lose "@euro".
    if (const std::size_t at = name.find('@'); at != std::string::npos) {
        modifier = name.substr(at);
        name.erase(at);
    }
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    if (English(name) || name == "en" || name.rfind("en_", 0) == 0) return {};
    std::vector<std::string> names;
    const auto add = [&](const std::string& n) {
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) {
            names.push_back(n);
        }
    };
    // Without an underscore the base equals the name, and add drops the repeat: "de" gives just
    // de.
    const std::string base = name.substr(0, name.find('_'));
    if (!modifier.empty()) add(name + modifier);
    add(name);
    if (!modifier.empty()) add(base + modifier);
    add(base);
    return names;
}

}  // namespace korvex::i18n
