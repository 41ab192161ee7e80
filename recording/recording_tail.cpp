#include "recording/recording_tail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "platform/utf8_path.h"

namespace korvex::recording {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// A link's header: its comment lines, then R: (a descriptor of at most 4096
// bytes, three characters each), N:, P: and I:.
constexpr std::size_t kCommentRoom = 4096;
constexpr std::size_t kHeaderBytes = std::size_t{64} << 10;
constexpr std::string_view kDescriptorLine = "\nR: ";

// Positioned reads through a stream, the same on every platform.
class File {
public:
    explicit File(const std::string& path) : m_in(PathFromUtf8(path), std::ios::binary) {}

    bool Open() const { return m_in.is_open(); }
    bool Size(std::uint64_t& size) const {
        m_in.clear();
        m_in.seekg(0, std::ios::end);
        const std::streamoff end = m_in.tellg();
        if (!m_in || end < 0) return false;
        size = static_cast<std::uint64_t>(end);
        return true;
    }
    // Bytes [from, to) of the file; false on a read error.
    bool Read(std::uint64_t from, std::uint64_t to, std::string& out) const {
        out.resize(static_cast<std::size_t>(to - from));
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(from));
        m_in.read(out.data(), static_cast<std::streamsize>(out.size()));
        return static_cast<std::size_t>(m_in.gcount()) == out.size();
    }

private:
    mutable std::ifstream m_in;
};

std::string Why(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// Where the last "R: " line at a line's start lies in text, or npos.
std::size_t LastDescriptorLine(std::string_view text) {
    const std::size_t at = text.rfind(kDescriptorLine);
    if (at != std::string_view::npos) return at + 1;
    return text.rfind(kDescriptorLine.substr(1), 0) == 0 ? 0 : std::string_view::npos;
}

// The header around the R: line at r in text: from the comment lines just
// before it to the end of its I: line; false when text holds no I: line.
bool HeaderAround(std::string_view text, std::size_t r, std::size_t& begin, std::size_t& end) {
    begin = r;
    while (begin > 0) {
        // The line before: it ends in the '\n' at begin - 1.
        const std::size_t nl = begin < 2 ? std::string_view::npos : text.rfind('\n', begin - 2);
        const std::size_t line = nl == std::string_view::npos ? 0 : nl + 1;
        if (text.compare(line, 2, "# ") != 0) break;
        begin = line;
    }
    const std::size_t identity = text.find("\nI: ", r);
    if (identity == std::string_view::npos) return false;
    const std::size_t nl = text.find('\n', identity + 1);
    if (nl == std::string_view::npos) return false;
    end = nl + 1;
    return true;
}

}  // namespace

RecordingTail ReadRecordingTail(const std::string& path, std::size_t limitBytes,
                                std::size_t headerSearchBytes) {
    RecordingTail tail;
    const File file(path);
    std::uint64_t size = 0;
    if (!file.Open() || !file.Size(size)) {
        tail.problem = Why("cannot read the recording");
        return tail;
    }
    if (size <= limitBytes) {
        if (!file.Read(0, size, tail.text)) tail.problem = Why("cannot read the recording");
        return tail;
    }
    // The last limitBytes from the first whole line on.
    std::string last;
    if (!file.Read(size - limitBytes, size, last)) {
        tail.problem = Why("cannot read the recording");
        return tail;
    }
    const std::size_t firstLine = last.find('\n');
    if (firstLine == std::string::npos) {
        tail.problem =
            "the recording holds no line in its last " + std::to_string(limitBytes) + " bytes";
        return tail;
    }
    last.erase(0, firstLine + 1);
    const std::uint64_t lastAt = size - limitBytes + firstLine + 1;  // in the file

    // The last link begins within the tail: it is whole there.
    if (const std::size_t r = LastDescriptorLine(last); r != std::string::npos) {
        std::size_t begin = 0, end = 0;
        if (HeaderAround(last, r, begin, end)) {
            tail.text = last.substr(begin);
            return tail;
        }
    }
    // Else its header lies before the tail: looked for backwards, a chunk at
    // a time, the chunks overlapping by the marker's length.
    std::uint64_t to = lastAt, scanned = 0, found = 0;
    bool have = false;
    std::string chunk;
    while (to > 0 && scanned < headerSearchBytes && !have) {
        const std::uint64_t step =
            std::min<std::uint64_t>(kChunkBytes, headerSearchBytes - scanned);
        const std::uint64_t from = to > step ? to - step : 0;
        const std::uint64_t through = std::min<std::uint64_t>(to + kDescriptorLine.size(), size);
        if (!file.Read(from, through, chunk)) {
            tail.problem = Why("cannot read the recording");
            return tail;
        }
        if (const std::size_t r = LastDescriptorLine(chunk); r != std::string::npos) {
            // A match at the chunk's start is a line's start only at the file's.
            if (r > 0 || from == 0) {
                found = from + r;
                have = true;
            }
        }
        scanned += to - from;
        to = from;
    }
    if (!have) {
        // A link longer than the search: the recording's first header stands
        // for it (a long recording is mostly one link), and the report says so.
        std::string start;
        if (!file.Read(0, std::min<std::uint64_t>(kHeaderBytes, lastAt), start)) {
            tail.problem = Why("cannot read the recording");
            return tail;
        }
        const std::size_t first =
            start.rfind(kDescriptorLine.substr(1), 0) == 0 ? 0 : start.find(kDescriptorLine);
        if (first == std::string::npos) {
            tail.problem = "no link's header within " +
                           std::to_string(headerSearchBytes + limitBytes) +
                           " bytes of the recording's end, nor at its start";
            return tail;
        }
        found = first == 0 ? 0 : first + 1;
        tail.note = "the last link's header lies more than " +
                    std::to_string(headerSearchBytes + limitBytes) +
                    " bytes before the recording's end: the recording's first link header stands "
                    "for it";
    }
    const std::uint64_t regionFrom = found > kCommentRoom ? found - kCommentRoom : 0;
    std::string region;
    if (!file.Read(regionFrom, std::min<std::uint64_t>(found + kHeaderBytes, size), region)) {
        tail.problem = Why("cannot read the recording");
        return tail;
    }
    std::size_t begin = 0, end = 0;
    const std::size_t r = static_cast<std::size_t>(found - regionFrom);
    if (!HeaderAround(region, r, begin, end)) {
        tail.problem = "the last link's header is cut short";
        return tail;
    }
    // A line cut by the region's start is no header line.
    if (begin == 0 && regionFrom > 0) begin = std::min(region.find('\n') + 1, r);
    const std::uint64_t headerEnd = regionFrom + end;
    tail.text = region.substr(begin, end - begin);
    tail.text +=
        headerEnd >= lastAt ? last.substr(static_cast<std::size_t>(headerEnd - lastAt)) : last;
    tail.cut = headerEnd < lastAt;
    return tail;
}

}  // namespace korvex::recording
