#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"
#include "platform/text_escape.h"

namespace korvex::app {

// Diagnostic lines to standard error with --verbose, else nowhere. The link's
// threads may write too, hence the lock.
class StreamDiagnostics final : public Diagnostics {
public:
    explicit StreamDiagnostics(bool verbose) : m_verbose(verbose) {}
    void OutputDebugString(std::string_view text) override {
        if (!m_verbose) return;
        // Texts may carry what a device or the system reported: escaped.
        const std::string line = PrintableText(text);
        std::lock_guard lock(m_mutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    bool m_verbose;
    std::mutex m_mutex;
};

}  // namespace korvex::app
