#pragma once
// Where Tr finds a translation: gettext's dgettext on Linux, the program's
// own catalogue reader on Windows (one file each, chosen by the build).
#include <string>

namespace korvex::i18n {

// The translation of a non-empty english in the bound catalogue, or english.
const char* Lookup(const char* english);

// The bound catalogue's header ("Language: de\n..."); empty without one.
std::string CatalogueHeader();

// The decimal separator of the environment's numeric locale, as the last
// SetUpTranslations found it.
std::string EnvironmentDecimalPoint();

// Whether an EnglishOnly lives now.
bool EnglishOnlyNow();

}  // namespace korvex::i18n
