/*
 * Stores diagnostic lines in arrival order behind one mutex, passes each on to the forward if one
 * is set, and answers readers with copies or a yes/no, so no reader keeps a reference into the
 * list.
 */
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"

namespace korvex {

// Keeps every diagnostic line; optionally forwards it (headless event log,
// --verbose). Thread-safe: the link's threads may write too.
class RecordingDiagnostics final : public Diagnostics {
public:
    void OutputDebugString(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(text);
        // Runs with the lock still held, so forwarded lines keep the stored order. The callback
        // must not log or read lines here, as std::mutex is not recursive.
        if (m_forward) m_forward(text);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool Contains(std::string_view text) const {
        std::lock_guard lock(m_mutex);
        for (auto& l : m_lines) {
            // The whole line must match; a substring is not enough.
            if (l == text) return true;
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    void SetForward(std::function<void(std::string_view)> forward) {
        m_forward = std::move(forward);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::function<void(std::string_view)> m_forward;
};

}  // namespace korvex
