#pragma once
// Diagnostic lines kept for the window's bug report: the last minute of
// them, whether or not --verbose shows them, each passed on to the
// diagnostics behind (standard error with --verbose).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "app/stream_diagnostics.h"
#include "platform/diagnostics.h"
#include "platform/text_escape.h"

namespace korvex::app {

class KeptDiagnostics final : public Diagnostics {
public:
    static constexpr std::uint64_t kKeptMs = 60000;
    // However fast lines come, the memory they take stays bounded.
    static constexpr std::size_t kMaxLines = 20000;

    explicit KeptDiagnostics(Diagnostics& next) : m_next(next) {}

    void OutputDebugString(std::string_view text) override {
        Keep(text, static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - m_start)
                                                  .count()));
        m_next.OutputDebugString(text);
    }

    // A line at ms since start; older lines than a minute before it go.
    // The link's threads may write too, hence the lock.
    void Keep(std::string_view text, std::uint64_t ms) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({ms, PrintableText(text)});
        while (!m_lines.empty() &&
               (m_lines.front().ms + kKeptMs < ms || m_lines.size() > kMaxLines)) {
            m_lines.pop_front();
        }
    }

    // The lines of the last minute up to now, as --verbose writes them.
    std::string LastMinute() const {
        std::lock_guard lock(m_mutex);
        FoldedLines folded;
        std::string out;
        for (const auto& line : m_lines) out += folded.Add(line.text, line.ms);
        return out + folded.Flush();
    }

private:
    struct Line {
        std::uint64_t ms;
        std::string text;
    };
    Diagnostics& m_next;
    mutable std::mutex m_mutex;
    std::deque<Line> m_lines;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace korvex::app
