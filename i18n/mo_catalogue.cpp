/*
 * Reads a compiled gettext catalogue into a sorted map from English text to translation, with the
 * header kept apart. Load reads the whole file and hands the bytes to Parse, which checks each
 * offset before use and gives up on the first bad one, so no half-read catalogue gets out. Find
 * then searches the map alone. The texts are copied, so the bytes may go once Parse returns.
 */
#include "i18n/mo_catalogue.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/utf8_path.h"

namespace korvex::i18n {

namespace {

constexpr std::uint32_t kMagic = 0x950412deu;
constexpr std::uint32_t kSwappedMagic = 0xde120495u;

// Reads 32-bit words in the file's byte order, whatever the host's, and gives nullopt for a word
// that would run past the end.
class Words {
public:
    Words(std::string_view bytes, bool swapped) : m_bytes(bytes), m_swapped(swapped) {}
    std::optional<std::uint32_t> At(std::uint64_t offset) const {
        if (offset + 4 > m_bytes.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(m_bytes[offset + static_cast<unsigned>(i)]);
            // The first byte is the lowest in a little-endian file and the highest in a swapped
            // one: 12 34 56 78 reads as 0x78563412 or 0x12345678.
            v |= static_cast<std::uint32_t>(byte) << (m_swapped ? 8 * (3 - i) : 8 * i);
        }
        return v;
    }

private:
    std::string_view m_bytes;
    bool m_swapped;
};

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Parse(std::string_view bytes, std::string& error) {
    // The byte order is unknown until the magic is read, so it is read as little-endian; a
    // big-endian file then shows the swapped value.
    const Words little(bytes, false);
    const std::optional<std::uint32_t> magic = little.At(0);
    if (!magic || (*magic != kMagic && *magic != kSwappedMagic)) {
        error = "not a compiled catalogue";
        return std::nullopt;
    }
    const Words words(bytes, *magic == kSwappedMagic);
    const auto revision = words.At(4), count = words.At(8), originals = words.At(12),
               translations = words.At(16);
    if (!revision || !count || !originals || !translations) {
        error = "the catalogue's header is cut short";
        return std::nullopt;
    }
    // The major revision is in the upper 16 bits; 0 and 1 are accepted with any minor one.
    if ((*revision >> 16) > 1) {
        error = "the catalogue's revision is unknown";
        return std::nullopt;
    }
    // A string's length and offset, then its bytes and their terminating nul.
    const auto text = [&](std::uint64_t table, std::uint32_t i) -> std::optional<std::string_view> {
        const auto length = words.At(table + 8ull * i), offset = words.At(table + 8ull * i + 4);
        if (!length || !offset) return std::nullopt;
        // The sum is taken in 64 bits so that it cannot wrap. Equality is refused too, as the nul
        // sits at offset + length: in 100 bytes, offset 90 allows a length of at most 9.
        if (std::uint64_t{*offset} + *length >= bytes.size() || bytes[*offset + *length] != '\0') {
            return std::nullopt;
        }
        return bytes.substr(*offset, *length);
    };
    MoCatalogue catalogue;
    // A huge count cannot run on for long: the table entries soon pass the end of the bytes and
    // text fails.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto english = text(*originals, i), translated = text(*translations, i);
        if (!english || !translated) {
            error = "message " + std::to_string(i) + " lies outside the catalogue";
            return std::nullopt;
        }
        // Plural entries hold their forms after a nul: the singular forms
        // are what a lookup of the English singular finds.
        const std::string_view key = english->substr(0, english->find('\0'));
        const std::string_view value = translated->substr(0, translated->find('\0'));
        if (key.empty() && english->empty()) catalogue.m_header = std::string(value);
        if (key.empty() || value.empty()) continue;  // the header, or untranslated
        // emplace keeps the first of two entries with the same key.
        catalogue.m_texts.emplace(std::string(key), std::string(value));
    }
    return catalogue;
}

std::optional<MoCatalogue> MoCatalogue::Load(const std::string& path, std::string& error) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return Parse(bytes, error);
}

// The pointer belongs to the map and stays valid as long as the catalogue's texts do.
const char* MoCatalogue::Find(std::string_view english) const {
    const auto it = m_texts.find(english);
    return it == m_texts.end() ? nullptr : it->second.c_str();
}

}  // namespace korvex::i18n
