#include "i18n/shown_text.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "i18n/translate.h"

namespace korvex::i18n {

namespace {

// Whole sentences, as the dialog fills them in; the plain texts are marked
// where the dialog writes them.
constexpr std::array kFormats{
    // The calibration labels and the gain.
    N_("Calibrate: %d\n"),
    N_("Calibrate: %d"),
    N_("Odd Gears Limit: %d"),
    N_("Even Gears Limit: %d"),
    N_("Boundary 1-3: %d"),
    N_("Boundary 3-5: %d"),
    N_("Boundary 5-7: %d"),
    N_("Boundary 2-4: %d"),
    N_("Boundary 4-6: %d"),
    N_("Boundary 6-R: %d"),
    N_("Down Boundary: %d"),
    N_("Up Boundary: %d"),
    N_("Gain: %d"),
    N_("Gain: %.1f %%"),
    // The status line.
    N_("Samples taken: %d of 8; finding the gain (%s)"),
    N_("Samples taken: %d of 8"),
    // TRANSLATORS: pushes of the sequential lever seen toward "-" and "+".
    N_("Pushes seen: %d to -, %d to +; finding the gain (%s)"),
    N_("Pushes seen: %d to -, %d to +"),
    N_("Gates passed: %d of 8"),
    N_("Positions passed: %d of 2"),
    // TRANSLATORS: %s is a gear ("gear 3", "reverse"), %d the passes made.
    N_("Engage %s, then leave it (%d of 2)"),
    // TRANSLATORS: %s is "-" or "+", %d the passes made.
    N_("Push the lever to %s, then leave it (%d of 2)"),
    // Why the shifter is not linked.
    N_("%s; linking as soon as it is free."),
    N_("The shifter is connected but could not be opened (%s)."),
    N_("The shifter at %s is in use by another korvex-tool (process %d)"),
    N_("The shifter at %s is in use by another program (%s, process %d)"),
    N_("The shifter at %s is in use by another program (process %d)"),
    N_("The shifter at %s is in use by another program"),
    // The firmware box.
    N_("   FW ver : %d.%d   "),
    // The backups kept before a store, and the way back.
    N_("Nothing was stored in the shifter: no backup of its present values could be kept (%s)."),
    // TRANSLATORS: %s is the backup's file name.
    N_("Old values already kept in backup %s"),
    N_("Old values kept in backup %s"),
    // TRANSLATORS: %s is the backup's file, its whole path.
    N_("The shifter was unplugged before it took every value being stored: it may hold some of "
       "the new values and some of its old ones. What it held before is kept in %s"),
    // TRANSLATORS: %s is the backup's time, "2026-12-15 11:50:00 UTC".
    N_("Restored the values of %s; every value read back matches"),
    // TRANSLATORS: the backup's time, then the first value that differs.
    N_("The shifter does not hold the values of %s: %s"),
    // TRANSLATORS: a value's name ("odd limit"), the value written, the value read.
    N_("%s %d written, %d read back"),
    N_("The backup of %s is not restored: %s"),
    N_("Restoring the values of %s; reading them back..."),
    // Why a terminal action's link failed (written in English for the
    // diagnostic lines too, translated where the action prints it).
    N_("cannot open %s (%s)"),
    N_("the shifter at %s was unplugged"),
    // TRANSLATORS: %s is the path, then what was asked ("product ID", ...).
    N_("the shifter at %s did not answer in time (%s)"),
    // Why a file could not be written (a calibration file, a backup, a bug
    // report), then the system's reason.
    N_("cannot follow the link %s: %s"),
    N_("%s: too many levels of symbolic links"),
    N_("%s is a folder, not a file"),
    N_("cannot save into the folder %s: %s"),
    N_("%s is not a folder"),
    N_("cannot look at %s: %s"),
    N_("%s is not a regular file (a device, FIFO or socket is never replaced by a file)"),
    N_("%s is being written by another program"),
    N_("%s is read-only; add --force to replace it"),
    N_("cannot create a file in the folder %s: %s"),
    N_("cannot keep the owner of %s: %s"),
    N_("cannot set the mode of the new %s: %s"),
    N_("cannot write %s: %s"),
    N_("cannot flush %s to disk: %s"),
    N_("cannot put the new %s in place: %s"),
    N_("saved, but cannot flush the folder %s: %s"),
    N_("cannot create %s: %s"),
    // Why a backup could not be kept in its folder.
    N_("%s is a symbolic link; backups are kept only in a real folder, nothing is followed"),
    N_("cannot open the folder %s: %s"),
    // TRANSLATORS: the folder, then the number of the user it belongs to.
    N_("%s belongs to another user (user ID %u); backups are kept only in folders of your own"),
    N_("cannot make %s readable by you alone: %s"),
    N_("cannot remove the temporary file %s: %s"),
    N_("the time %s names no backup"),
    // Names of the drawn places for assistive technology.
    N_("Gate %s"),
    N_("Step picture %d"),
    N_("lever at %d, %d"),
};

struct Conversion {
    char kind = 0;     // 'd' whole number, 'f' decimal, 'x' hex, 's' text
    int position = 0;  // 1-based N of %N$, 0 when not positional
};

struct Token {
    std::string literal;
    std::optional<Conversion> conversion;
};

// Splits a printf format into literals and conversions; nullopt for one
// this scheme does not handle.
std::optional<std::vector<Token>> Tokens(std::string_view format) {
    std::vector<Token> tokens;
    std::string literal;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        if (++i >= format.size()) return std::nullopt;
        if (format[i] == '%') {
            literal += '%';
            continue;
        }
        Conversion c;
        std::size_t j = i;
        int n = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
            n = n * 10 + (format[j] - '0');
            ++j;
        }
        if (j < format.size() && format[j] == '$' && n > 0) {
            c.position = n;
            i = j + 1;
        }
        // Flags, width and precision: the value keeps the English form.
        while (i < format.size() &&
               std::string_view("-+ #0123456789.").find(format[i]) != std::string_view::npos) {
            ++i;
        }
        if (i >= format.size()) return std::nullopt;
        switch (format[i]) {
            case 'd':
            case 'i':
            case 'u':
                c.kind = 'd';
                break;
            case 'f':
                c.kind = 'f';
                break;
            case 'x':
            case 'X':
                c.kind = 'x';
                break;
            case 's':
                c.kind = 's';
                break;
            default:
                return std::nullopt;
        }
        if (!literal.empty()) tokens.push_back({std::move(literal), std::nullopt});
        literal.clear();
        tokens.push_back({{}, c});
    }
    if (!literal.empty()) tokens.push_back({std::move(literal), std::nullopt});
    return tokens;
}

bool Fits(char kind, std::string_view value) {
    if (kind == 's') return true;
    std::size_t i = 0;
    if (kind != 'x' && !value.empty() && value[0] == '-') ++i;
    if (i >= value.size()) return false;
    bool point = false;
    for (; i < value.size(); ++i) {
        const auto ch = static_cast<unsigned char>(value[i]);
        if (std::isdigit(ch)) continue;
        if (kind == 'x' && std::isxdigit(ch)) continue;
        if (kind == 'f' && ch == '.' && !point && i + 1 < value.size()) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// Matches text against the tokens from token t on, collecting the values.
bool Match(const std::vector<Token>& tokens, std::size_t t, std::string_view text,
           std::vector<std::string>& values) {
    if (t == tokens.size()) return text.empty();
    const Token& token = tokens[t];
    if (!token.conversion) {
        if (text.substr(0, token.literal.size()) != token.literal) return false;
        return Match(tokens, t + 1, text.substr(token.literal.size()), values);
    }
    const char kind = token.conversion->kind;
    for (std::size_t n = kind == 's' ? 0 : 1; n <= text.size(); ++n) {
        // A prefix that is no number yet ("-", "12.") may become one.
        const std::string_view value = text.substr(0, n);
        if (!Fits(kind, value)) continue;
        values.emplace_back(value);
        if (Match(tokens, t + 1, text.substr(n), values)) return true;
        values.pop_back();
    }
    return false;
}

std::string TranslateLine(std::string_view text, const Lookup& lookup,
                          std::string_view decimalPoint) {
    const std::string whole(text);
    if (whole.empty()) return whole;
    if (std::string t = lookup(whole); t != whole) return t;
    for (const char* format : kFormats) {
        const auto tokens = Tokens(format);
        std::vector<std::string> values;
        if (!tokens || !Match(*tokens, 0, text, values)) continue;
        const std::string translated = lookup(format);
        bool decimals = false;
        // Texts filled in are translated in turn ("gear 3"); decimals take
        // the locale's separator.
        std::size_t v = 0;
        for (const Token& token : *tokens) {
            if (!token.conversion) continue;
            if (token.conversion->kind == 's') {
                values[v] = TranslateShown(values[v], lookup, decimalPoint);
            }
            if (token.conversion->kind == 'f' && decimalPoint != ".") {
                if (const auto point = values[v].find('.'); point != std::string::npos) {
                    values[v].replace(point, 1, decimalPoint);
                    decimals = true;
                }
            }
            ++v;
        }
        if (translated == format && !decimals) return whole;
        std::string out;
        if (FillFormat(translated, values, out)) return out;
        return whole;
    }
    return whole;
}

}  // namespace

std::span<const char* const> ShownFormats() { return kFormats; }

bool FillFormat(std::string_view format, std::span<const std::string> values, std::string& out) {
    const auto tokens = Tokens(format);
    if (!tokens) return false;
    out.clear();
    std::size_t next = 0;
    for (const Token& token : *tokens) {
        if (!token.conversion) {
            out += token.literal;
            continue;
        }
        const std::size_t at =
            token.conversion->position > 0 ? token.conversion->position - 1 : next++;
        if (at >= values.size()) return false;
        out += values[at];
    }
    return true;
}

std::string TranslateShown(std::string_view text, const Lookup& lookup,
                           std::string_view decimalPoint) {
    std::string line = TranslateLine(text, lookup, decimalPoint);
    if (line != text || text.find('\n') == std::string_view::npos) return line;
    // Several lines, each a text of its own.
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += TranslateLine(text.substr(start, end - start), lookup, decimalPoint);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string TranslateShown(std::string_view text) {
    return TranslateShown(
        text, [](const std::string& s) { return std::string(Tr(s.c_str())); }, DecimalPoint());
}

}  // namespace korvex::i18n
