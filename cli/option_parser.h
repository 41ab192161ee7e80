#pragma once
// The one way the program reads options, for the window, the terminal
// actions and the headless runner alike: each gives its own table, the
// rules are the same. Header-only so that every part can use it without
// linking another library.
//
//   --opt VALUE, --opt=VALUE   an option that takes a value; a next word that
//                              starts with "--" is not taken as one
//   --                         ends the options; nothing after it is one
//   an unknown option          a usage error naming the nearest known one
//   a word that is no option   a usage error (the program takes no operands)
//
// Parsing goes on after the first error so that --help and --version, which
// win over everything, are seen wherever they stand.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/translate.h"

namespace korvex::cli {

struct OptionSpec {
    std::string_view name;       // as typed: "--dump", "-h", "-platform"
    std::string_view canonical;  // the name the caller sees; empty: name
    bool takesValue = false;
    // "FILE": for "--save needs a FILE"; marked N_ where it is a phrase, shown translated.
    std::string_view valueName;
    bool suggested = true;  // offered as the nearest option to a typo
};

struct GivenOption {
    std::string name;  // canonical
    std::string value;
    std::size_t position = 0;  // index in the arguments
};

struct ParsedOptions {
    std::vector<GivenOption> given;
    std::string error;  // the first usage error, empty if none

    bool Has(std::string_view name) const {
        return std::any_of(given.begin(), given.end(),
                           [&](const GivenOption& g) { return g.name == name; });
    }
    int Count(std::string_view name) const {
        return static_cast<int>(std::count_if(
            given.begin(), given.end(), [&](const GivenOption& g) { return g.name == name; }));
    }
    const GivenOption* Last(std::string_view name) const {
        for (auto it = given.rbegin(); it != given.rend(); ++it) {
            if (it->name == name) return &*it;
        }
        return nullptr;
    }
};

// Edits (insert, delete, replace, swap of neighbours) from a to b.
inline std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The known option closest to a mistyped one, or empty when none is close
// enough to be a likely typo.
inline std::string NearestOption(std::string_view typed, std::span<const OptionSpec> table) {
    std::string_view best;
    std::size_t bestDistance = 3;  // at most two edits
    for (const OptionSpec& o : table) {
        if (!o.suggested) continue;
        const std::size_t d = EditDistance(typed, o.name);
        if (d < bestDistance && d * 2 < o.name.size()) {
            bestDistance = d;
            best = o.name;
        }
    }
    return std::string(best);
}

inline std::string UnknownOptionError(const std::string& typed, std::span<const OptionSpec> table) {
    using i18n::Format;
    using i18n::Tr;
    const std::string nearest = NearestOption(typed.substr(0, typed.find('=')), table);
    if (nearest.empty()) return Format(Tr(N_("unknown option \"%s\"")), typed.c_str());
    return Format(Tr(N_("unknown option \"%s\"; did you mean %s?")), typed.c_str(),
                  nearest.c_str());
}

// args[first, last) against the table.
inline ParsedOptions ParseOptions(const std::vector<std::string>& args, std::size_t first,
                                  std::size_t last, std::span<const OptionSpec> table) {
    using i18n::Format;
    using i18n::Tr;
    ParsedOptions p;
    auto fail = [&p](std::string message) {
        if (p.error.empty()) p.error = std::move(message);
    };
    auto find = [&table](std::string_view name) -> const OptionSpec* {
        for (const OptionSpec& o : table) {
            if (o.name == name) return &o;
        }
        return nullptr;
    };
    for (std::size_t i = first; i < last && i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            if (i + 1 < last && i + 1 < args.size()) {
                fail(Format(Tr(N_("unexpected argument \"%s\" after \"--\" (the program takes no "
                                  "file names or other operands)")),
                            args[i + 1].c_str()));
            }
            break;
        }
        if (a.size() < 2 || a[0] != '-') {
            fail(Format(Tr(N_("unexpected argument \"%s\" (the program takes no operands)")),
                        a.c_str()));
            continue;
        }
        std::string name = a;
        std::string value;
        bool inlineValue = false;
        const OptionSpec* spec = find(a);
        if (!spec) {
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
                spec = find(name);
            }
        }
        if (!spec) {
            fail(UnknownOptionError(a, table));
            continue;
        }
        const std::string canonical(spec->canonical.empty() ? spec->name : spec->canonical);
        const std::string valueName =
            spec->valueName.empty() ? Tr(N_("value")) : Tr(std::string(spec->valueName).c_str());
        if (!spec->takesValue) {
            if (inlineValue) fail(Format(Tr(N_("%s takes no value")), name.c_str()));
            p.given.push_back({canonical, {}, i});
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= last || i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                // TRANSLATORS: the option, then what it takes ("FILE", "value", ...).
                fail(Format(Tr(N_("%s needs a %s")), name.c_str(), valueName.c_str()));
                continue;
            }
            value = args[++i];
        }
        if (value.empty()) {
            fail(Format(Tr(N_("%s needs a %s, not an empty word")), name.c_str(),
                        valueName.c_str()));
            continue;
        }
        p.given.push_back({canonical, value, i});
    }
    return p;
}

}  // namespace korvex::cli
