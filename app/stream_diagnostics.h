#pragma once
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"
#include "platform/text_escape.h"

namespace korvex::app {

// Turns diagnostic lines into what --verbose writes: each line after the
// milliseconds since start, and a run of one same line folded into the
// first one and "... repeated N times" (the skip line alone can come
// hundreds of times in a row). The texts themselves are kept as they are.
class FoldedLines {
public:
    // What to write for a line arriving at ms: the line, preceded by the
    // fold of the run it ends; nothing when it repeats the last line.
    std::string Add(std::string_view text, std::uint64_t ms) {
        std::string line(text);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (m_any && line == m_last) {
            ++m_repeats;
            m_lastMs = ms;
            return {};
        }
        std::string out = Flush();
        out += Stamp(ms) + line + "\n";
        m_last = std::move(line);
        m_any = true;
        m_lastMs = ms;
        return out;
    }
    // The fold of the run under way, if any (at the end of the program).
    std::string Flush() {
        if (m_repeats == 0) return {};
        std::string out =
            Stamp(m_lastMs) + "... repeated " + std::to_string(m_repeats) + " times\n";
        m_repeats = 0;
        return out;
    }

private:
    static std::string Stamp(std::uint64_t ms) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%8" PRIu64 " ms  ", ms);
        return buffer;
    }
    std::string m_last;
    bool m_any = false;
    int m_repeats = 0;
    std::uint64_t m_lastMs = 0;
};

// Diagnostic lines to standard error with --verbose, else nowhere. The link's
// threads may write too, hence the lock.
class StreamDiagnostics final : public Diagnostics {
public:
    explicit StreamDiagnostics(bool verbose) : m_verbose(verbose) {}
    ~StreamDiagnostics() override {
        if (!m_verbose) return;
        std::lock_guard lock(m_mutex);
        Write(m_lines.Flush());
    }
    StreamDiagnostics(const StreamDiagnostics&) = delete;
    StreamDiagnostics& operator=(const StreamDiagnostics&) = delete;

    void OutputDebugString(std::string_view text) override {
        if (!m_verbose) return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - m_start)
                            .count();
        // Texts may carry what a device or the system reported: escaped.
        const std::string line = PrintableText(text);
        std::lock_guard lock(m_mutex);
        Write(m_lines.Add(line, static_cast<std::uint64_t>(ms)));
    }

private:
    static void Write(const std::string& s) {
        if (s.empty()) return;
        std::fwrite(s.data(), 1, s.size(), stderr);
        std::fflush(stderr);
    }
    bool m_verbose;
    std::mutex m_mutex;
    FoldedLines m_lines;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace korvex::app
