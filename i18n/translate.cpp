/*
 * Gives the program its translated texts, decimal separator and catalogue language, and fills
 * printf formats. The lookups go to the platform's catalogue code unless an EnglishOnly lives,
 * which turns them to English on every thread.
 */
#include "i18n/translate.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "i18n/catalogue_lookup.h"

namespace korvex::i18n {

namespace {
// A count, not a flag, so that EnglishOnly objects may nest or overlap: when one of two ends, 1
// remains and English stays.
std::atomic<int> g_englishOnly{0};
}  // namespace

bool EnglishOnlyNow() { return g_englishOnly.load() > 0; }

std::string DecimalPoint() {
    if (EnglishOnlyNow()) return ".";
    return EnvironmentDecimalPoint();
}

std::string CatalogueLanguage() {
    if (EnglishOnlyNow()) return {};
    const std::string header = CatalogueHeader();
    const std::string key = "\nLanguage: ";
    // The added newline lets the key match on the header's first line too; the 1 taken off below
    // undoes that shift.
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
    if (EnglishOnlyNow()) return english;
    return Lookup(english);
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
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace korvex::i18n
