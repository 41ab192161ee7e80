#include "cli/calibration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "i18n/translate.h"
#include "link/shifter_contract.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;
using session::kH8ValueNames;
using session::kSeqValueNames;

std::string ProductIdText(std::uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", id);
    return buf;
}

void PutValues(Json& j, const session::StoredSet& v) {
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

// ---- A strict JSON reader that knows where each value stands -------------
// The file is small and read once: a value tree with the line and column of
// every value, no duplicate keys, no text after the object, every number
// kept as spelt so that a whole number too large for any type is named as
// written instead of wrapping around.

struct Node {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    int line = 0, column = 0;
    bool boolean = false;
    bool integral = false;  // a number without fraction or exponent
    std::string text;       // a string's contents or a number's spelling
    std::vector<Node> items;
    // An object's fields: keys[i] names values[i] (a vector of pairs would
    // need Node complete here).
    std::vector<std::string> keys;
    std::vector<Node> values;

    const Node* Find(std::string_view key) const {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) return &values[i];
        }
        return nullptr;
    }
};

struct Refused {
    std::string message;
};

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    Node Document() {
        Space();
        Node root = Value(0);
        Space();
        if (!AtEnd()) {
            Fail("the calibration object ends here, but " + Describe(Peek()) + " follows it");
        }
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Refused{"line " + std::to_string(m_line) + ", column " +
                      std::to_string(m_pos - m_lineStart + 1) + ": " + what};
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    std::string Describe(char c) const {
        if (AtEnd()) return "the end of the file";
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "the byte 0x%02X", u);
            return buf;
        }
        return std::string("'") + c + "'";
    }
    [[noreturn]] void Expect(const std::string& what) const {
        Fail("expected " + what + ", found " + Describe(Peek()));
    }

    void Space() {
        while (!AtEnd()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_pos;
                ++m_line;
                m_lineStart = m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    Node Start(Node::Type type) const {
        Node n;
        n.type = type;
        n.line = m_line;
        n.column = static_cast<int>(m_pos - m_lineStart + 1);
        return n;
    }

    Node Value(int depth) {
        if (depth > kMaxCalibrationDepth) {
            Fail("nested deeper than " + std::to_string(kMaxCalibrationDepth) +
                 " levels; a calibration file nests two");
        }
        const char c = Peek();
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (c == '"') {
            Node n = Start(Node::Type::String);
            n.text = String();
            return n;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        for (const auto& [word, type, truth] : {std::tuple{"true", Node::Type::Bool, true},
                                                std::tuple{"false", Node::Type::Bool, false},
                                                std::tuple{"null", Node::Type::Null, false}}) {
            const std::string_view w(word);
            if (m_text.substr(m_pos, w.size()) == w) {
                Node n = Start(type);
                n.boolean = truth;
                m_pos += w.size();
                return n;
            }
        }
        Expect("a value (an object, a list, text in double quotes, a number, true, false or null)");
    }

    Node Object(int depth) {
        Node n = Start(Node::Type::Object);
        ++m_pos;
        Space();
        if (Peek() == '}') {
            ++m_pos;
            return n;
        }
        for (;;) {
            Space();
            if (Peek() != '"') Expect("a field name in double quotes");
            const int line = m_line;
            const std::size_t column = m_pos - m_lineStart + 1;
            std::string key = String();
            if (n.Find(key)) {
                m_line = line;
                m_pos = m_lineStart + column - 1;
                Fail("the field \"" + key + "\" appears twice in one object");
            }
            Space();
            if (Peek() != ':') Expect("':' after the field name \"" + key + "\"");
            ++m_pos;
            Space();
            Node v = Value(depth + 1);
            n.keys.push_back(std::move(key));
            n.values.push_back(std::move(v));
            Space();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return n;
            }
            Expect("',' or '}' after a field");
        }
    }

    Node Array(int depth) {
        Node n = Start(Node::Type::Array);
        ++m_pos;
        Space();
        if (Peek() == ']') {
            ++m_pos;
            return n;
        }
        for (;;) {
            Space();
            n.items.push_back(Value(depth + 1));
            Space();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return n;
            }
            Expect("',' or ']' in a list");
        }
    }

    unsigned Hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) Expect("four hexadecimal digits after \\u");
            v = v * 16 + static_cast<unsigned>(d);
            ++m_pos;
        }
        return v;
    }

    static void Utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The length of the UTF-8 sequence at m_pos, or 0 when it is not one.
    std::size_t Utf8Length() const {
        const auto b = [this](std::size_t k) {
            return m_pos + k < m_text.size() ? static_cast<unsigned char>(m_text[m_pos + k]) : 0u;
        };
        const unsigned c = b(0);
        auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(1) || !cont(2)) return 0;
            if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
            if (c == 0xED && b(1) >= 0xA0) return 0;  // a surrogate
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3)) return 0;
            if (c == 0xF0 && b(1) < 0x90) return 0;
            if (c == 0xF4 && b(1) >= 0x90) return 0;
            return 4;
        }
        return 0;
    }

    std::string String() {
        ++m_pos;  // the opening quote
        std::string out;
        for (;;) {
            if (AtEnd()) Fail("the text in double quotes does not end");
            const char c = m_text[m_pos];
            const auto u = static_cast<unsigned char>(c);
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (u < 0x20) Fail(Describe(c) + " inside text in double quotes (write it as \\u00XX)");
            if (u >= 0x80) {
                const std::size_t n = Utf8Length();
                if (n == 0) Fail(Describe(c) + " that does not start a UTF-8 character");
                out.append(m_text.substr(m_pos, n));
                m_pos += n;
                continue;
            }
            ++m_pos;
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Peek();
            ++m_pos;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (m_text.substr(m_pos, 2) != "\\u")
                            Expect("the second half of a \\u pair");
                        m_pos += 2;
                        const unsigned low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            Fail("a \\u pair whose second half is none");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("the second half of a \\u pair without the first");
                    }
                    Utf8(out, cp);
                    break;
                }
                default:
                    --m_pos;
                    Expect("one of \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u after a backslash");
            }
        }
    }

    Node Number() {
        Node n = Start(Node::Type::Number);
        const std::size_t start = m_pos;
        auto digits = [this] {
            if (!(Peek() >= '0' && Peek() <= '9')) Expect("a digit");
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        };
        n.integral = true;
        if (Peek() == '-') ++m_pos;
        if (Peek() == '0') {
            ++m_pos;
        } else {
            digits();
        }
        if (Peek() == '.') {
            n.integral = false;
            ++m_pos;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            n.integral = false;
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') ++m_pos;
            digits();
        }
        n.text = std::string(m_text.substr(start, m_pos - start));
        if (!n.integral) {
            // from_chars, not strtod: the locale must not matter.
            double d = 0;
            const auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), d);
            if (ec != std::errc() || !std::isfinite(d)) {
                m_line = n.line;
                m_pos = m_lineStart + static_cast<std::size_t>(n.column) - 1;
                Fail("the number " + n.text + " is out of range");
            }
        }
        return n;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    int m_line = 1;
};

// ---- The calibration's fields in that tree -------------------------------

std::string At(const Node& n) {
    return i18n::Format(i18n::Tr(N_("line %d, column %d: ")), static_cast<int>(n.line),
                        static_cast<int>(n.column));
}

// A field's refusal: "where.key is missing" and the like.
Refused FieldRefused(const Node& n, const char* format, const std::string& name) {
    return Refused{At(n) + i18n::Format(i18n::Tr(format), name.c_str())};
}

const Node& Member(const Node& parent, const std::string& where, const std::string& key) {
    const Node* v = parent.Find(key);
    if (!v) {
        throw FieldRefused(parent, N_("%s is missing"), where.empty() ? key : where + "." + key);
    }
    return *v;
}

const Node& ObjectMember(const Node& parent, const std::string& key) {
    const Node& v = Member(parent, "", key);
    if (v.type != Node::Type::Object) throw FieldRefused(v, N_("%s is not an object"), key);
    return v;
}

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
    if (ec != std::errc() || end != v.text.data() + v.text.size() || n < lo || n > hi) {
        throw Refused{At(v) + i18n::Format(i18n::Tr(N_("%s is %s, outside %s")), name.c_str(),
                                           v.text.c_str(), range.c_str())};
    }
    return n;
}

int Byte(const Node& parent, const std::string& where, const std::string& key) {
    return static_cast<int>(Integer(parent, where, key, 0, 255));
}

// An informational text field: absent is fine, anything but text is not.
std::string OptionalText(const Node& root, const std::string& key) {
    const Node* v = root.Find(key);
    if (!v) return {};
    if (v->type != Node::Type::String) throw FieldRefused(*v, N_("%s is not text"), key);
    return v->text;
}

}  // namespace

std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

std::string FormatCalibrationFile(const CalibrationFile& f) {
    Json j;
    j["format"] = kCalibrationFormatName;
    j["format_version"] = f.formatVersion;
    j["saved_at"] = f.savedAt;
    j["saved_by"] = f.savedBy;
    j["product"] = std::string(session::ProductName(f.productId));
    j["product_id"] = ProductIdText(f.productId);
    j["serial"] = session::SerialDisplay(f.serial);
    j["serial_value"] = f.serial;
    j["firmware"] = session::FirmwareText(f.firmware);
    PutValues(j, f.values);
    // Text that is not UTF-8 cannot come from the reader; should it come from
    // elsewhere it is replaced, never thrown about.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatDumpJson(const session::ShifterIdentity& id, const session::StoredSet& values,
                           bool sequentialMode) {
    Json j;
    j["path"] = id.path;
    j["product"] = std::string(session::ProductName(id.productId));
    j["product_id"] = ProductIdText(id.productId);
    j["serial"] = session::SerialDisplay(id.serial);
    j["serial_value"] = id.serial.value_or(0);
    j["firmware"] = id.firmware ? session::FirmwareText(*id.firmware) : "";
    j["mode_switch"] = sequentialMode ? "sequential" : "H8";
    PutValues(j, values);
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::variant<CalibrationFile, std::string> ParseCalibrationFile(const std::string& text) {
    try {
        if (text.empty()) return std::string(i18n::Tr(N_("the file is empty")));
        const Node j = Reader(text).Document();
        if (j.type != Node::Type::Object) {
            throw Refused{At(j) +
                          i18n::Tr(N_("expected the calibration object '{', found another value"))};
        }
        const Node& format = Member(j, "", "format");
        if (format.type != Node::Type::String || format.text != kCalibrationFormatName) {
            throw FieldRefused(
                format, N_("the file is not a korvex-tool calibration (format is not \"%s\")"),
                kCalibrationFormatName);
        }
        CalibrationFile f;
        const Node& version = Member(j, "", "format_version");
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
        if (product.type == Node::Type::String && product.text == "main") {
            f.productId = contract::kProductId;
        } else if (product.type == Node::Type::String && product.text == "alternative") {
            f.productId = contract::kAlternativeProductId;
        } else {
            throw Refused{At(product) + i18n::Tr(N_("product is not \"main\" or \"alternative\""))};
        }
        f.serial = static_cast<std::uint32_t>(Integer(j, "", "serial_value", 0, 0xFFFFFFFFll));
        f.savedAt = OptionalText(j, "saved_at");
        f.savedBy = OptionalText(j, "saved_by");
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
        return f;
    } catch (const Refused& r) {
        return r.message;
    }
}

std::optional<std::string> ReadCalibrationText(const std::string& path, std::istream* in,
                                               std::string& problem) {
    std::string text;
    using i18n::Format;
    using i18n::Tr;
    const std::string tooLarge =
        Format(Tr(N_("is larger than %d KiB; a calibration file is about 1 KiB")),
               static_cast<int>(kMaxCalibrationFileBytes / 1024));
    if (path == "-") {
        if (!in) {
            // The caller names standard input before the problem.
            problem = Tr(N_("cannot be read here"));
            return std::nullopt;
        }
        char buf[4096];
        while (text.size() <= kMaxCalibrationFileBytes && in->read(buf, sizeof buf).gcount() > 0) {
            text.append(buf, static_cast<std::size_t>(in->gcount()));
        }
        if (text.size() > kMaxCalibrationFileBytes) {
            problem = tooLarge;
            return std::nullopt;
        }
        if (in->bad()) {
            problem = Tr(N_("cannot be read"));
            return std::nullopt;
        }
        return text;
    }
    // Not blocking: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        problem = Tr(N_("is a folder, not a calibration file"));
    } else if (!S_ISREG(st.st_mode)) {
        problem = Tr(N_("is not a regular file (a device, FIFO or socket is never read)"));
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxCalibrationFileBytes) {
        problem = tooLarge;
    }
    if (!problem.empty()) {
        ::close(fd);
        return std::nullopt;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = Format(Tr(N_("cannot be read: %s")), std::strerror(errno));
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // A file that grows while it is read.
        if (text.size() > kMaxCalibrationFileBytes) {
            problem = tooLarge;
            break;
        }
    }
    ::close(fd);
    if (!problem.empty()) return std::nullopt;
    return text;
}

}  // namespace korvex::cli
