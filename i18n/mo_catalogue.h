#pragma once
// A compiled gettext catalogue (.mo) read by the program itself, where the
// platform has no libintl (Windows). Singular messages only, no contexts:
// what Tr looks up.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::i18n {

class MoCatalogue {
public:
    // The catalogue in bytes (either byte order); nothing and a reason when
    // they are not a whole, well-formed catalogue.
    static std::optional<MoCatalogue> Parse(std::string_view bytes, std::string& error);
    // The file read and parsed; a missing or unreadable file is a reason too.
    static std::optional<MoCatalogue> Load(const std::string& path, std::string& error);

    // The translation of english, or null when the catalogue has none (an
    // empty translation counts as none, as with gettext).
    const char* Find(std::string_view english) const;
    // The translation of the empty text: the catalogue's header.
    const std::string& Header() const { return m_header; }

private:
    std::map<std::string, std::string, std::less<>> m_texts;
    std::string m_header;
};

}  // namespace korvex::i18n
