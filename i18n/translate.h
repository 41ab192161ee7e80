#pragma once
// The user's language through gettext. The system composes its texts in
// English; the edges that show or print a text translate it there, so the
// diagnostic lines, event logs and file formats never change with the
// locale. N_ marks a text for the catalogue where it is written.
#include <string>

#include "platform/printf_format.h"

#define N_(text) text

namespace korvex::i18n {

inline constexpr const char* kDomain = "korvex-tool";

// Reads the messages and character-type locale from the environment and
// binds the catalogue folder (LANG/LC_MESSAGES/korvex-tool.mo under it).
// Numbers keep the C locale: printf-formatted values stay as they are.
// Call once, early, on the main thread.
void SetUpTranslations(const std::string& localeDir);

// The folder the program's catalogues are in: the build's own when the
// program runs from the build tree, else the one installed beside the
// program (PREFIX/share/locale for PREFIX/bin/korvex-tool), else the
// install prefix's.
std::string CatalogueFolder();

// The decimal separator of the user's locale ("," under de_DE.UTF-8), as
// SetUpTranslations found it; the numbers the program formats stay C (".")
// and the texts shown to the user take this one.
std::string DecimalPoint();

// The language of the catalogue Tr translates with ("de"), from its header;
// empty when the texts stay English. Qt's own texts follow it.
std::string CatalogueLanguage();

// The text in the user's language, or the English text itself when the
// catalogue has none. Never null; the result lives as long as the program.
const char* Tr(const char* english) __attribute__((format_arg(1)));

// While one lives, Tr returns the English text on every thread: for what a
// file records (the bug report runs the terminal actions into its text).
class EnglishOnly {
public:
    EnglishOnly();
    ~EnglishOnly();
    EnglishOnly(const EnglishOnly&) = delete;
    EnglishOnly& operator=(const EnglishOnly&) = delete;
};

// printf into a string; with Tr the format may be a translation whose
// conversions msgfmt --check-format has matched against the English one.
std::string Format(const char* format, ...) KORVEX_PRINTF_FORMAT(1, 2);

}  // namespace korvex::i18n
