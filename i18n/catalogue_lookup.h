#pragma once
// Where Tr finds a translation: gettext's dgettext on Linux, the program's
// own catalogue reader on Windows (one file each, chosen by the build).

namespace korvex::i18n {

// The translation of a non-empty english in the bound catalogue, or english.
const char* Lookup(const char* english);

}  // namespace korvex::i18n
