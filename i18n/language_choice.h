#pragma once
// Which catalogue folders to try for the user's language, where no libintl
// decides it (Windows): gettext's order of the environment variables, then
// the language the system reports.
#include <functional>
#include <string>
#include <vector>

namespace korvex::i18n {

// Reads an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The languages in order of preference: LANGUAGE's colon-separated list,
// else the first set of LC_ALL, LC_MESSAGES and LANG, else systemLanguage
// ("de-DE" as Windows writes it is taken too). A locale of "C" or "POSIX"
// means English, LANGUAGE included (as with gettext). Empty: English.
std::vector<std::string> PreferredLanguages(const EnvironmentLookup& environment,
                                            const std::string& systemLanguage);

// The catalogue folders one language may be found under, most specific
// first: "de_DE.UTF-8@euro" gives de_DE@euro, de_DE, de@euro, de. None for
// English, in which the program's texts are written.
std::vector<std::string> CatalogueNames(const std::string& language);

}  // namespace korvex::i18n
