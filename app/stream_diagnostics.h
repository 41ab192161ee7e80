#pragma once
#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/diagnostics.h"

namespace korvex::app {

// Diagnostic lines to standard error with --verbose, else nowhere. The link's
// threads may write too, hence the lock.
class StreamDiagnostics final : public Diagnostics {
public:
    explicit StreamDiagnostics(bool verbose) : m_verbose(verbose) {}
    void OutputDebugString(std::string_view text) override {
        if (!m_verbose) return;
        std::lock_guard lock(m_mutex);
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    bool m_verbose;
    std::mutex m_mutex;
};

}  // namespace korvex::app
