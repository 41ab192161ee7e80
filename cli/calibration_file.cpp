/*
 * Turns what a shifter stores into JSON text and back. On the way out FileOf copies a
 * ShifterRecord into a CalibrationFile and FormatCalibrationFile writes it; on the way in
 * ReadCalibrationText fetches the text, ParseCalibrationFile checks syntax first and then field by
 * field, and RecordOf makes a record of the result. The field helpers throw Refused with a
 * finished, translated message and ParseCalibrationFile catches it, so a refused file reaches the
 * caller as words, not as an exception. The value names of both gears sets come from tables that
 * writer and parser share.
 */
#include "cli/calibration_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <span>

#include "cli/platform_files.h"
#include "i18n/translate.h"
#include "json/json_reader.h"
#include "link/product_facts.h"
#include "link/serial_text.h"
#include "platform/text_escape.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;

// Two characters of prefix, four digits and the terminating zero take 7 of the 8 bytes; a 16-bit
// id cannot need a fifth digit.
std::string ProductIdText(std::uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", id);
    return buf;
}

// Shared by the saved file and the dump, so both show the values alike. ordered_json keeps keys as
// inserted, so the order of the name tables is the order in the text; name i must belong to value
// i.
void PutValues(Json& j, const StoredSet& v) {
    Json h8 = Json::object();
    for (std::size_t i = 0; i < kH8ValueNames.size(); ++i) h8[kH8ValueNames[i]] = v.h8[i];
    Json seq = Json::object();
    for (std::size_t i = 0; i < kSeqValueNames.size(); ++i) {
        seq[kSeqValueNames[i]] = v.sequential[i];
    }
    j["h8"] = h8;
    j["sequential"] = seq;
    j["gains"] = Json{{"h8", v.h8Gain}, {"sequential", v.sequentialGain}};
    j["analog_mode"] = v.analogModeOn;
}

// ---- The program's JSON reader, its faults worded for the file ------------

using Node = json::Value;

// Thrown by the field helpers below and caught in ParseCalibrationFile; message is already
// translated and carries its line and column.
struct Refused {
    std::string message;
};

// A syntax fault, worded and translated whole: each sentence is one entry
// whose %s is what was found, so a translator can put it where the language
// wants it.
std::string Describe(const json::Fault& f) {
    if (f.atEnd) return i18n::Tr(N_("the end of the file"));
    // Where char is signed, the byte 0xC3 would be -61 and print as 0xFFFFFFC3; the cast keeps it
    // at 195, shown as 0xC3.
    const auto u = static_cast<unsigned char>(f.found);
    if (u < 0x20 || u >= 0x7F)
        return i18n::Format(i18n::Tr(N_("the byte 0x%02X")), static_cast<unsigned>(u));
    return i18n::Format(i18n::Tr(N_("'%c'")), f.found);
}

std::string Wording(const json::Fault& f) {
    using Kind = json::Fault::Kind;
    const std::string found = Describe(f);
    // Translates at the moment of use; N_ only marks the literal for the translators. The format
    // must take exactly one %s, the text from Describe.
    const auto say = [&found](const char* format) {
        return i18n::Format(i18n::Tr(format), found.c_str());
    };
    switch (f.kind) {
        case Kind::NoValue:
            return say(
                N_("expected a value (an object, a list, text in double quotes, a number, true, "
                   "false or null), found %s"));
        case Kind::TextAfterEnd:
            return say(N_("the calibration object ends here, but %s follows it"));
        case Kind::TooDeep:
            // The same constant is the limit handed to the parser, so the message names the depth
            // really enforced.
            return i18n::Format(
                i18n::Tr(N_("nested deeper than %d levels; a calibration file nests two")),
                static_cast<int>(kMaxCalibrationDepth));
        case Kind::NoKey:
            return say(N_("expected a field name in double quotes, found %s"));
        case Kind::DuplicateKey:
            return i18n::Format(i18n::Tr(N_("the field \"%s\" appears twice in one object")),
                                f.subject.c_str());
        case Kind::NoColon:
            return i18n::Format(i18n::Tr(N_("expected ':' after the field name \"%s\", found %s")),
                                f.subject.c_str(), found.c_str());
        case Kind::NoCommaOrBrace:
            return say(N_("expected ',' or '}' after a field, found %s"));
        case Kind::NoCommaOrBracket:
            return say(N_("expected ',' or ']' in a list, found %s"));
        case Kind::UnendedString:
            return i18n::Tr(N_("the text in double quotes does not end"));
        case Kind::ControlInString:
            // A raw newline reads "the byte 0x0A inside text in double quotes", since Describe
            // words characters below 0x20 as bytes.
            return say(N_("%s inside text in double quotes (write it as \\u00XX)"));
        case Kind::NotUtf8:
            return say(N_("%s that does not start a UTF-8 character"));
        case Kind::UnknownEscape:
            return say(
                N_("expected one of \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u after a backslash, "
                   "found %s"));
        case Kind::ShortHex:
        case Kind::BadHex:
            return say(N_("expected four hexadecimal digits after \\u, found %s"));
        case Kind::NoSecondHalf:
            return say(N_("expected the second half of a \\u pair, found %s"));
        case Kind::BadSecondHalf:
            return i18n::Tr(N_("a \\u pair whose second half is none"));
        case Kind::LoneSecondHalf:
            return i18n::Tr(N_("the second half of a \\u pair without the first"));
        case Kind::NoDigit:
            return say(N_("expected a digit, found %s"));
        case Kind::OutOfRange:
            return i18n::Format(i18n::Tr(N_("the number %s is out of range")), f.subject.c_str());
    }
    // Reached only by a kind that has no case above; a new kind in the reader needs its sentence
    // here.
    return "?";
}

// ---- The calibration's fields in that tree -------------------------------

std::string At(int line, int column) {
    return i18n::Format(i18n::Tr(N_("line %d, column %d: ")), line, column);
}

std::string At(const Node& n) { return At(static_cast<int>(n.line), static_cast<int>(n.column)); }

// A field's refusal: "where.key is missing" and the like.
Refused FieldRefused(const Node& n, const char* format, const std::string& name) {
    // n supplies only the position. For a missing field that is the enclosing object, as the field
    // itself has no place in the text.
    return Refused{At(n) + i18n::Format(i18n::Tr(format), name.c_str())};
}

// Never returns without a member: an absent one throws. An empty where means the top level, so the
// message says "serial_value" there but "h8.boundary_1_3" inside h8. The reference points into the
// parsed tree and is good only as long as the Document lives.
const Node& Member(const Node& parent, const std::string& where, const std::string& key) {
    const Node::Member* m = parent.Find(key);
    if (!m) {
        throw FieldRefused(parent, N_("%s is missing"), where.empty() ? key : where + "." + key);
    }
    return *m->value;
}

// For top-level objects only: the name in the message gets no prefix.
const Node& ObjectMember(const Node& parent, const std::string& key) {
    const Node& v = Member(parent, "", key);
    if (v.type != Node::Type::Object) throw FieldRefused(v, N_("%s is not an object"), key);
    return v;
}

// Both bounds are allowed values. A wrong type and a wrong size get different sentences, the
// second one quoting the number as the file spells it.
std::int64_t Integer(const Node& parent, const std::string& where, const std::string& key,
                     std::int64_t lo, std::int64_t hi) {
    const std::string name = where.empty() ? key : where + "." + key;
    const Node& v = Member(parent, where, key);
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    if (v.type != Node::Type::Number || !v.integral) {
        throw Refused{At(v) + i18n::Format(i18n::Tr(N_("%s is not a whole number from %s")),
                                           name.c_str(), range.c_str())};
    }
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    // from_chars reports a number too big for 64 bits through ec, and end shows whether all of the
    // text was used, so nothing is cut short or wrapped. For a byte, 300 gives "is 300, outside
    // 0..255".
    if (ec != std::errc() || end != v.text.data() + v.text.size() || n < lo || n > hi) {
        throw Refused{At(v) + i18n::Format(i18n::Tr(N_("%s is %s, outside %s")), name.c_str(),
                                           v.text.c_str(), range.c_str())};
    }
    return n;
}

// The range check comes before the cast, so the cast loses nothing.
int Byte(const Node& parent, const std::string& where, const std::string& key) {
    return static_cast<int>(Integer(parent, where, key, 0, 255));
}

// An informational text field: absent is fine, anything but text is not.
std::string OptionalText(const Node& root, const std::string& key) {
    // The caller cannot tell an absent field from an empty text. A null is present and not text,
    // so it is refused.
    const Node::Member* m = root.Find(key);
    if (!m) return {};
    if (!m->value->IsString()) throw FieldRefused(*m->value, N_("%s is not text"), key);
    return m->value->text;
}

// Fields no saved file holds: a typo ("boundry_1_3") or a field of a newer
// program, whose value would silently not reach the shifter.
void NoteUnknown(const Node& object, const std::string& where,
                 std::span<const std::string_view> known, std::vector<std::string>& out) {
    // Looks at one level only; the caller passes each nested object separately. Entries are
    // appended, and out is not cleared.
    for (const Node::Member& m : object.members) {
        if (std::find(known.begin(), known.end(), m.key) != known.end()) continue;
        // The key is the file's own text, so it goes through PrintableText before it becomes part
        // of a message.
        const std::string name = PrintableText(where.empty() ? m.key : where + "." + m.key);
        out.push_back(At(*m.value) +
                      i18n::Format(i18n::Tr(N_("unknown field \"%s\"")), name.c_str()));
    }
}

// Must hold each key FormatCalibrationFile writes, or a saved file would be reported as having
// unknown fields. product_id and serial are listed though the parser does not read them: product
// and serial_value decide.
constexpr std::array<std::string_view, 14> kFileFields{
    "format",     "format_version", "saved_at",     "saved_by",       "product",
    "product_id", "serial",         "serial_value", "firmware",       "h8",
    "sequential", "gains",          "analog_mode",  "backup_sequence"};
constexpr std::array<std::string_view, 2> kGainFields{"h8", "sequential"};

}  // namespace

std::string TooLargeText() {
    return i18n::Format(i18n::Tr(N_("is larger than %d KiB; a calibration file is about 1 KiB")),
                        static_cast<int>(kMaxCalibrationFileBytes / 1024));
}

// The text is 20 characters and a terminating zero, well within the buffer. Its resolution is one
// second, so two calls can return the same text.
std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm utc = UtcTime(now);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// A serial or firmware the shifter did not give becomes 0. backupSequence stays 0, so whoever
// writes a backup sets it afterwards.
CalibrationFile FileOf(const ShifterRecord& shifter, std::string savedAt, std::string savedBy) {
    CalibrationFile f;
    f.savedAt = std::move(savedAt);
    f.savedBy = std::move(savedBy);
    f.productId = shifter.productId;
    f.serial = shifter.serial.value_or(0);
    f.firmware = shifter.firmware.value_or(0);
    f.values = shifter.Stored();
    return f;
}

ShifterRecord RecordOf(const CalibrationFile& f) {
    ShifterRecord r;
    // Assigns only the StoredSet part of the record; the identity fields follow one by one.
    static_cast<StoredSet&>(r) = f.values;
    r.productId = f.productId;
    // Set even when the file holds 0, so a number that was missing in FileOf comes back as 0, not
    // as nullopt.
    r.serial = f.serial;
    r.firmware = f.firmware;
    r.known = record::kBackup | record::kFirmware;
    return r;
}

std::string FormatCalibrationFile(const CalibrationFile& f) {
    Json j;
    j["format"] = kCalibrationFormatName;
    j["format_version"] = f.formatVersion;
    j["saved_at"] = f.savedAt;
    j["saved_by"] = f.savedBy;
    j["product"] = std::string(ProductName(f.productId));
    j["product_id"] = ProductIdText(f.productId);
    // The text is for people; serial_value below is what the parser reads back.
    j["serial"] = SerialDisplay(f.serial);
    j["serial_value"] = f.serial;
    j["firmware"] = FirmwareText(f.firmware);
    PutValues(j, f.values);
    // Left out when 0, which the parser reads back as 0 again, so writing and parsing agree.
    if (f.backupSequence != 0) j["backup_sequence"] = f.backupSequence;
    // Text that is not UTF-8 cannot come from the reader; should it come from
    // elsewhere it is replaced, never thrown about.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatDumpJson(const ShifterRecord& id, bool sequentialMode) {
    Json j;
    j["path"] = id.path;
    j["product"] = std::string(ProductName(id.productId));
    j["product_id"] = ProductIdText(id.productId);
    j["serial"] = id.SerialText();
    j["serial_value"] = id.serial.value_or(0);
    // A firmware that was not read gives an empty text here, while a saved file has the text for
    // 0.
    j["firmware"] = id.firmware ? FirmwareText(*id.firmware) : "";
    j["mode_switch"] = sequentialMode ? "sequential" : "H8";
    // The record is itself a StoredSet, so it is passed as it is.
    PutValues(j, id);
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::variant<CalibrationFile, std::string> ParseCalibrationFile(const std::string& text,
                                                                std::vector<std::string>* unknown) {
    try {
        if (text.empty()) return std::string(i18n::Tr(N_("the file is empty")));
        json::Document doc;
        json::Fault fault;
        // Syntax faults are returned directly, with the reader's own position; from here on the
        // checks throw Refused.
        if (!doc.Parse(text, json::Limits{.maxDepth = kMaxCalibrationDepth}, fault)) {
            return At(fault.line, fault.column) + Wording(fault);
        }
        const Node& j = doc.Root();
        if (j.type != Node::Type::Object) {
            throw Refused{At(j) +
                          i18n::Tr(N_("expected the calibration object '{', found another value"))};
        }
        // Format and version are checked before the other fields, so a foreign file is called
        // foreign rather than blamed for a missing value.
        const Node& format = Member(j, "", "format");
        if (format.type != Node::Type::String || format.text != kCalibrationFormatName) {
            throw FieldRefused(
                format, N_("the file is not a korvex-tool calibration (format is not \"%s\")"),
                kCalibrationFormatName);
        }
        CalibrationFile f;
        const Node& version = Member(j, "", "format_version");
        // Compares the spelling, not the value: 1.0 is refused too. A new version means changing
        // this literal together with kCalibrationFormatVersion.
        if (version.type != Node::Type::Number || version.text != "1") {
            const std::string given = version.type == Node::Type::Number
                                          ? version.text
                                          : std::string(i18n::Tr(N_("(not a number)")));
            throw Refused{
                At(version) +
                i18n::Format(i18n::Tr(N_("format version %s is not known to this korvex-tool (it "
                                         "reads version %d)")),
                             given.c_str(), static_cast<int>(kCalibrationFormatVersion))};
        }
        f.formatVersion = kCalibrationFormatVersion;
        const Node& product = Member(j, "", "product");
        // A product that is not text matches no entry and ends in the same refusal as an unknown
        // name.
        const auto named = std::find_if(kProducts.begin(), kProducts.end(), [&](auto* p) {
            return product.type == Node::Type::String && product.text == p->name;
        });
        if (named == kProducts.end()) {
            throw Refused{At(product) + i18n::Tr(N_("product is not \"main\" or \"alternative\""))};
        }
        f.productId = (*named)->productId;
        f.serial = static_cast<std::uint32_t>(Integer(j, "", "serial_value", 0, 0xFFFFFFFFll));
        f.savedAt = OptionalText(j, "saved_at");
        f.savedBy = OptionalText(j, "saved_by");
        // Informational, so text that does not start with two numbers joined by a dot leaves 0
        // instead of refusing the file. "2.16" gives 2 * 256 + 16 = 528.
        if (const std::string fw = OptionalText(j, "firmware"); !fw.empty()) {
            unsigned major = 0, minor = 0;
            if (std::sscanf(fw.c_str(), "%u.%u", &major, &minor) == 2) {
                f.firmware = static_cast<int>((major & 0xFF) * 256 + (minor & 0xFF));
            }
        }
        const Node& h8 = ObjectMember(j, "h8");
        for (std::size_t i = 0; i < kH8ValueNames.size(); ++i) {
            f.values.h8[i] = Byte(h8, "h8", std::string(kH8ValueNames[i]));
        }
        const Node& seq = ObjectMember(j, "sequential");
        for (std::size_t i = 0; i < kSeqValueNames.size(); ++i) {
            f.values.sequential[i] = Byte(seq, "sequential", std::string(kSeqValueNames[i]));
        }
        const Node& gains = ObjectMember(j, "gains");
        f.values.h8Gain = Byte(gains, "gains", "h8");
        f.values.sequentialGain = Byte(gains, "gains", "sequential");
        const Node& analog = Member(j, "", "analog_mode");
        if (analog.type != Node::Type::Bool)
            throw Refused{At(analog) + i18n::Tr(N_("analog_mode is not true or false"))};
        f.values.analogModeOn = analog.boolean;
        // Only backups carry it; a number a double holds exactly.
        if (j.Find("backup_sequence")) {
            // When present it has to be valid: a negative or fractional number refuses the whole
            // file.
            f.backupSequence = static_cast<std::uint64_t>(
                Integer(j, "", "backup_sequence", 0, std::int64_t{1} << 53));
        }
        // Comes last, so a refused file leaves the caller's list untouched.
        if (unknown) {
            NoteUnknown(j, "", kFileFields, *unknown);
            NoteUnknown(h8, "h8", kH8ValueNames, *unknown);
            NoteUnknown(seq, "sequential", kSeqValueNames, *unknown);
            NoteUnknown(gains, "gains", kGainFields, *unknown);
        }
        return f;
    } catch (const Refused& r) {
        // Only refusals become text; other exceptions, such as running out of memory, pass on to
        // the caller.
        return r.message;
    }
}

std::optional<std::string> ReadCalibrationText(const std::string& path, std::istream* in,
                                               std::string& problem) {
    std::string text;
    using i18n::Format;
    using i18n::Tr;
    const std::string tooLarge = TooLargeText();
    if (path == "-") {
        if (!in) {
            // The caller names standard input before the problem.
            problem = Tr(N_("cannot be read here"));
            return std::nullopt;
        }
        char buf[4096];
        // The last, partly filled read sets the fail state but still has a count above 0, so its
        // bytes are kept and the next read ends the loop. Endless input stops after at most 65536
        // + 4096 bytes.
        while (text.size() <= kMaxCalibrationFileBytes && in->read(buf, sizeof buf).gcount() > 0) {
            text.append(buf, static_cast<std::size_t>(in->gcount()));
        }
        // Exactly 65536 bytes are still accepted; the loop reads on at that size to find out
        // whether more follows.
        if (text.size() > kMaxCalibrationFileBytes) {
            problem = tooLarge;
            return std::nullopt;
        }
        // Asks for bad, not fail, because reaching the end of the input sets the fail state as
        // well.
        if (in->bad()) {
            problem = Tr(N_("cannot be read"));
            return std::nullopt;
        }
        return text;
    }
    return ReadCalibrationPath(path, problem);
}

}  // namespace korvex::cli
