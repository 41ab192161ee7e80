/*
 * Writes and reads text recordings of device links: a header with path, descriptor, name and ids
 * for each link, then one timed line of hex bytes per report. A RecordingReader takes the text one
 * line at a time, picks the kind by its prefix and leaves the fields to a LineParser; both put a
 * fault into the same RecordingError, and reading stops there. Finish must follow the last line,
 * since it checks the final link and hands over the result. A bug report is first narrowed to its
 * recording section.
 */
#include "recording/recording.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "i18n/translate.h"
#include "recording/report_section.h"

namespace korvex::recording {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Each byte gets a leading space, so the list can follow a count directly: 0x05 and 0xA1 become "
// 05 a1".
void AppendHexBytes(std::string& out, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
}

// Names and paths go on one line each: a line break or other control byte
// would start a line of its own.
std::string OneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // become '?'.
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    }
    return out;
}

// A hexadecimal digit's value, else -1.
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char* Hex4(char* p, std::uint16_t v) {
    std::snprintf(p, 5, "%04x", v);
    return p;
}

}  // namespace

std::string FormatLinkHeader(const DeviceIdentity& id, int linkNumber) {
    std::string out;
    out += "# korvex-tool recording, link " + std::to_string(linkNumber) + "\n";
    // The path goes before the R: line because the reader keeps it for the next R: line it meets.
    out += "# path " + OneLine(id.path) + "\n";
    out += "R: " + std::to_string(id.descriptor.size());
    AppendHexBytes(out, id.descriptor.data(), id.descriptor.size());
    out += "\nN: " + OneLine(id.name) + "\n";
    out += "P: " + OneLine(id.phys) + "\n";
    char bus[8], vid[8], pid[8];
    std::snprintf(bus, sizeof bus, "%x", id.bus);
    out += std::string("I: ") + bus + " " + Hex4(vid, id.vendorId) + " " + Hex4(pid, id.productId) +
           "\n";
    return out;
}

// Splits micros into seconds and a six-digit rest: 1500000 with the bytes 05 a1 gives "E:
// 000001.500000 2 05 a1".
std::string FormatReport(std::uint64_t micros, bool output, const std::uint8_t* bytes,
                         std::size_t size) {
    char head[64];
    std::snprintf(head, sizeof head, "%s %06llu.%06llu %zu",
                  output ? "#O:" : "E:", static_cast<unsigned long long>(micros / 1000000),
                  static_cast<unsigned long long>(micros % 1000000), size);
    std::string out = head;
    AppendHexBytes(out, bytes, size);
    out += '\n';
    return out;
}

namespace {

// Takes the fields of one line from left to right; m_rest is what is still unread, a view into the
// caller's text, which must outlive the parser. A failing method stores line and message in
// m_error and returns false.
class LineParser {
public:
    LineParser(std::string_view rest, int line, RecordingError& error)
        : m_rest(rest), m_line(line), m_error(error) {}

    bool Fail(const std::string& message) {
        m_error = {m_line, message};
        return false;
    }
    bool AtEnd() const { return m_rest.empty(); }

    // One space, then a field up to the next space or the end.
    bool Field(std::string_view& field, const char* what) {
        if (m_rest.empty() || m_rest.front() != ' ') return Fail(std::string("missing ") + what);
        m_rest.remove_prefix(1);
        const std::size_t end = std::min(m_rest.find(' '), m_rest.size());
        field = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        // Two spaces in a row end here, so a field that is handed out has at least one character.
        if (field.empty()) return Fail(std::string("missing ") + what);
        return true;
    }

    bool Decimal(std::uint64_t& v, const char* what, std::uint64_t max) {
        std::string_view f;
        if (!Field(f, what)) return false;
        return DecimalText(f, v, what, max);
    }

    bool DecimalText(std::string_view f, std::uint64_t& v, const char* what, std::uint64_t max) {
        const auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        // from_chars stops at the first character that is no digit, so p must reach the end: "12x"
        // fails. A number too large for 64 bits fails through ec, one above max through the last
        // test.
        if (ec != std::errc() || p != f.data() + f.size() || f.front() == '+' || v > max) {
            return Fail(std::string(what) + " is not a whole number up to " + std::to_string(max) +
                        ": \"" + std::string(f) + "\"");
        }
        return true;
    }

    bool Hex(std::uint16_t& v, const char* what, std::size_t maxDigits) {
        std::string_view f;
        if (!Field(f, what)) return false;
        unsigned value = 0;
        const auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), value, 16);
        // from_chars takes no "0x" prefix in base 16: "0x4" stops at the x and is refused.
        if (f.size() > maxDigits || ec != std::errc() || p != f.data() + f.size() ||
            value > 0xFFFF) {
            return Fail(std::string(what) + " is not a hexadecimal number: \"" + std::string(f) +
                        "\"");
        }
        v = static_cast<std::uint16_t>(value);
        return true;
    }

    // "N b1 b2 ... bN": a decimal count, then exactly that many hex bytes,
    // written where place(count) says.
    template <typename Place>
    bool Bytes(std::size_t maxCount, Place place) {
        std::uint64_t count = 0;
        if (!Decimal(count, "byte count", maxCount)) return false;
        if (count == 0) return Fail("a report of 0 bytes");
        // place is called once, before any byte is read, and must return room for count bytes;
        // count is already held to maxCount.
        std::uint8_t* out = place(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            // The usual form, " hh", read straight; anything else the slow way,
            // for its message.
            if (m_rest.size() >= 3 && m_rest[0] == ' ' &&
                (m_rest.size() == 3 || m_rest[3] == ' ')) {
                const int hi = Nibble(m_rest[1]), lo = Nibble(m_rest[2]);
                // Nibble gives -1 for a bad digit, and the OR keeps its sign, so one test covers
                // both: "ag" gives 10 | -1 = -1.
                if ((hi | lo) >= 0) {
                    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
                    m_rest.remove_prefix(3);
                    continue;
                }
            }
            std::string_view f;
            if (m_rest.empty()) {
                return Fail("the count says " + std::to_string(count) + " bytes, the line has " +
                            std::to_string(i));
            }
            if (!Field(f, "byte")) return false;
            // Whatever gets this far is a field of the wrong form, such as "5" or "a5f", so the
            // slow way ends in a failure.
            return Fail("byte " + std::to_string(i + 1) + " is not two hexadecimal digits: \"" +
                        std::string(f) + "\"");
        }
        if (!m_rest.empty()) {
            return Fail("the count says " + std::to_string(count) + " bytes, the line has more");
        }
        return true;
    }

    // "SECONDS.MICROSECONDS", six digits after the point.
    bool Time(std::uint64_t& micros) {
        std::string_view f;
        if (!Field(f, "time")) return false;
        const std::size_t dot = f.find('.');
        // The fraction is read as a plain number, so its length matters: "1.5" would count as 5
        // microseconds, while "1.500000" gives 1500000.
        if (dot == std::string_view::npos || dot == 0 || f.size() - dot - 1 != 6) {
            return Fail("the time is not SECONDS.MICROSECONDS (six digits): \"" + std::string(f) +
                        "\"");
        }
        std::uint64_t s = 0, us = 0;
        // About 31 years: enough for any link, and no overflow below.
        if (!DecimalText(f.substr(0, dot), s, "the seconds", 999999999)) return false;
        if (!DecimalText(f.substr(dot + 1), us, "the microseconds", 999999)) return false;
        micros = s * 1000000 + us;
        return true;
    }

    // Names can hold spaces, so this gives the whole remainder instead of one field and drops just
    // the one space after the colon.
    std::string_view Rest() {
        if (!m_rest.empty() && m_rest.front() == ' ') m_rest.remove_prefix(1);
        return m_rest;
    }

private:
    std::string_view m_rest;
    int m_line;
    RecordingError& m_error;
};

// Called when the next R: line or the end of the text closes a link. The fault is placed on the
// link's own R: line, not where it was noticed.
bool CheckLinkComplete(const RecordedLink& link, bool sawIdentity, RecordingError& error) {
    if (!sawIdentity) {
        error = {link.line, "the device of this R: line has no I: line (bus, vendor, product)"};
        return false;
    }
    return true;
}

// Reads a recording line by line, so a file need not be held whole.
class RecordingReader {
public:
    explicit RecordingReader(RecordingError& error) : m_error(error) {}

    int LineNumber() const { return m_line; }

    // One line, without its '\n'.
    bool Line(std::string_view l) {
        ++m_line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.empty()) return true;
        if (l.find('\0') != std::string_view::npos) return Fail("a NUL byte in the line");
        // Found before the comment rule below, because such a line starts with '#' yet holds a
        // report.
        const bool output = l.rfind("#O:", 0) == 0;
        // The line is still skipped as a comment below, but its text is kept for the next R: line.
        if (l.rfind("# path ", 0) == 0) m_path = std::string(l.substr(7));
        if (l.front() == '#' && !output) return true;
        if (!output && (l.size() < 2 || l[1] != ':')) {
            return Fail("not a recording line (\"X: ...\" or a \"#\" comment)");
        }
        const char kind = output ? 'O' : l[0];
        // The prefix is three characters for "#O:" and two for the others; the space after it
        // stays, since Field expects one.
        LineParser p(l.substr(output ? 3 : 2), m_line, m_error);
        if (kind == 'R') {
            if (!m_result.links.empty() &&
                !CheckLinkComplete(m_result.links.back(), m_sawIdentity, m_error)) {
                return false;
            }
            RecordedLink link;
            link.line = m_line;
            link.identity.path = std::move(m_path);
            // A moved-from string has unspecified content; cleared, it cannot pass a path on to a
            // later R: line that has none.
            m_path.clear();
            auto& descriptor = link.identity.descriptor;
            if (!p.Bytes(kMaxDescriptorBytes, [&descriptor](std::size_t n) {
                    descriptor.resize(n);
                    return descriptor.data();
                })) {
                return false;
            }
            m_result.links.push_back(std::move(link));
            // Both checks start anew with each link: its own I: line is required, and its times
            // may begin below the last time of the link before.
            m_sawIdentity = false;
            m_lastTime = 0;
            return true;
        }
        if (kind == 'D') {  // device number of hid-recorder's multi-device files
            std::uint64_t d = 0;
            if (!p.Decimal(d, "device number", 255)) return false;
            if (!p.AtEnd()) return Fail("more after the device number");
            return true;
        }
        if (kind != 'N' && kind != 'P' && kind != 'I' && kind != 'E' && kind != 'O') {
            return Fail(std::string("unknown line kind \"") + kind + ":\"");
        }
        if (m_result.links.empty()) {
            return Fail(std::string(output ? "#O" : std::string(1, kind)) +
                        ": line before the first R: line");
        }
        RecordedLink& link = m_result.links.back();
        if (kind == 'N') {
            link.identity.name = std::string(p.Rest());
        } else if (kind == 'P') {
            link.identity.phys = std::string(p.Rest());
        } else if (kind == 'I') {
            if (!p.Hex(link.identity.bus, "bus", 4) ||
                !p.Hex(link.identity.vendorId, "vendor id", 4) ||
                !p.Hex(link.identity.productId, "product id", 4)) {
                return false;
            }
            if (!p.AtEnd()) return Fail("more after the product id");
            m_sawIdentity = true;
        } else {
            // The report joins the link before it is parsed. After a failure it stays half filled
            // in m_result, which does not reach the caller, as Finish is then not called.
            RecordedReport& report = link.reports.emplace_back();
            report.output = output;
            report.line = m_line;
            if (!p.Time(report.micros) || !p.Bytes(kMaxReportBytes, [&report](std::size_t n) {
                    return report.bytes.Resize(n);
                })) {
                return false;
            }
            if (report.micros < m_lastTime) {
                return Fail("the time goes back (earlier than the line before)");
            }
            m_lastTime = report.micros;
        }
        return true;
    }

    // After the last whole line; rest: what followed it (a line cut short).
    bool Finish(std::string_view rest, Recording& out) {
        // Text without a final '\n' is refused even if it would parse, since a name cut in half
        // still looks like a whole line.
        if (!rest.empty()) {
            ++m_line;
            return Fail("the last line is cut short (no end of line): the file is truncated");
        }
        if (m_result.links.empty()) return Fail("no R: line: the file holds no device");
        if (!CheckLinkComplete(m_result.links.back(), m_sawIdentity, m_error)) return false;
        // The caller's recording is replaced here and nowhere earlier, so a failed read leaves it
        // as it was.
        out = std::move(m_result);
        return true;
    }

private:
    bool Fail(std::string message) {
        m_error = {m_line, std::move(message)};
        return false;
    }

    RecordingError& m_error;
    Recording m_result;
    bool m_sawIdentity = false;
    std::uint64_t m_lastTime = 0;
    std::string m_path;  // from a "# path" comment, for the next R: line
    int m_line = 0;
};

// The line's fault names the file's own syntax and stays as written; only
// the place around it is the user's language.
std::string LineFault(const std::string& path, const RecordingError& bad, int lineOffset) {
    // TRANSLATORS: the recording's file name, its line number, then what
    // is wrong with that line (in English, naming the file format).
    return i18n::Format(i18n::Tr(N_("%s:%d: %s")), path.c_str(), bad.line + lineOffset,
                        bad.message.c_str());
}

}  // namespace

bool ParseRecording(std::string_view text, Recording& out, RecordingError& error) {
    RecordingReader reader(error);
    // Each pass hands over one whole line. What remains in text afterwards is an unfinished line,
    // or nothing when the text ended in '\n'.
    for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos;) {
        if (!reader.Line(text.substr(0, nl))) return false;
        text.remove_prefix(nl + 1);
    }
    return reader.Finish(text, out);
}

bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
    struct stat info {};
    const bool found = ::stat(path.c_str(), &info) == 0;
    // A directory is refused here because on Linux fopen can open one for reading and the failure
    // comes at the first fread. stat succeeded, so errno holds no reason and EISDIR supplies it.
    if (!found || S_ISDIR(info.st_mode)) {
        error = i18n::Format(i18n::Tr(N_("cannot read the recording %s (%s)")), path.c_str(),
                             std::strerror(found ? EISDIR : errno));
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = i18n::Format(i18n::Tr(N_("cannot read the recording %s (%s)")), path.c_str(),
                             std::strerror(errno));
        return false;
    }
    // A recording is read line by line as it comes, never held whole: its
    // reports take less room than its text. A bug report is held whole, for
    // its section; it is read in one block of the file's size (a string grown
    // as it is read holds the old and the doubled copy at once).
    std::string text;  // a bug report, else what follows the last whole line
    // The reader keeps a reference to bad, so bad is declared first and later carries the fault to
    // LineFault.
    RecordingError bad;
    RecordingReader reader(bad);
    bool parsing = true;  // no line at fault yet
    enum class Kind { Unknown, Report, Recording } kind = Kind::Unknown;
    // Feeds the whole lines in text to the reader and keeps the unfinished tail for the next
    // block: of "ab\ncd" the line "ab" is read, 5 - 2 = 3 characters are erased and "cd" stays.
    // After a fault all of text is dropped.
    auto readLines = [&] {
        std::string_view rest = text;
        for (std::size_t nl; parsing && (nl = rest.find('\n')) != std::string_view::npos;) {
            parsing = reader.Line(rest.substr(0, nl));
            rest.remove_prefix(nl + 1);
        }
        text.erase(0, parsing ? text.size() - rest.size() : text.size());
    };
    std::size_t total = 0;
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        total += n;
        if (total > kDefaultLimitBytes) {
            error = i18n::Format(i18n::Tr(N_("the recording %s is larger than %d MiB")),
                                 path.c_str(), static_cast<int>(kDefaultLimitBytes >> 20));
            return false;
        }
        text.append(buffer, n);
        if (kind == Kind::Unknown && text.size() >= kBugReportTitle.size()) {
            kind = text.rfind(kBugReportTitle, 0) == 0 ? Kind::Report : Kind::Recording;
            if (kind == Kind::Report && S_ISREG(info.st_mode)) {
                // The size from stat is a hint for the reservation; if the file has grown since,
                // append still enlarges the string, up to the limit checked above.
                text.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1,
                                                   kDefaultLimitBytes + 1));
            }
        }
        // A faulty line does not end the loop: reading goes on, so a file over the limit or a read
        // error is reported instead of that line.
        if (kind == Kind::Recording) readLines();
    }
    if (std::ferror(file.get())) {
        error = i18n::Format(i18n::Tr(N_("cannot read the recording %s")), path.c_str());
        return false;
    }
    if (kind != Kind::Report) {
        // Needed for a file shorter than the title, whose kind is still Unknown and whose lines
        // are unread; for a Recording no whole line is left by now.
        readLines();
        // parsing is tested first, so that Finish cannot overwrite the fault already in bad.
        if (!parsing || !reader.Finish(text, out)) {
            error = LineFault(path, bad, 0);
            return false;
        }
        return true;
    }
    // A bug report is replayed from the recording it holds; its lines keep
    // their numbers in the report, for the messages.
    std::string_view recorded = text;
    int lineOffset = 0;
    if (const ReportSection section = FindRecordingSection(text); section.isReport) {
        if (!section.found) {
            error = i18n::Format(i18n::Tr(N_("%s is a bug report without a link recording (no "
                                             "shifter was linked while it was written): nothing "
                                             "to replay")),
                                 path.c_str());
            return false;
        }
        recorded = section.body;
        lineOffset = section.firstLine - 1;
    }
    if (!ParseRecording(recorded, out, bad)) {
        error = LineFault(path, bad, lineOffset);
        return false;
    }
    // The parser counted from the start of the section; the stored numbers are moved as well, so
    // they too refer to the whole report.
    for (RecordedLink& link : out.links) {
        link.line += lineOffset;
        for (RecordedReport& report : link.reports) report.line += lineOffset;
    }
    return true;
}

}  // namespace korvex::recording
