/*
 * Follows what games see of one device and turns a passed gate test into a table. Open keeps the
 * view only if some node is readable, and without a view Tick returns at once. While a check runs,
 * Tick feeds it the shifter's gate and then the game's changes; when testing ends, the check
 * becomes the table or is dropped.
 */
#include "shell/game_view_state.h"

#include <algorithm>

namespace korvex {

bool GameViewState::Open(const std::string& path) {
    Close();
    m_noNodes = false;
    // Having no source is no failure: true keeps the caller from giving the notice.
    if (!m_source) return true;
    std::unique_ptr<GameView> view = m_source->Open(path);
    m_nodes = view->Nodes();
    const bool readable =
        std::any_of(m_nodes.begin(), m_nodes.end(), [](const GameNode& n) { return n.readable; });
    if (!readable) {
        // Said once, and the tick takes nothing: a table of "no button" on
        // every gate would say nothing more.
        m_noNodes = true;
        ++m_revision;
        return false;
    }
    m_view = std::move(view);
    return true;
}

std::string GameViewState::NoticeText() const {
    if (!m_noNodes) return {};
    GameGateTable none;
    none.nodes = m_nodes;
    return GameWarningText(none, GameWarning{GameWarningKind::NoNodes});
}

// A check still running is dropped untabled.
void GameViewState::Close() {
    m_view.reset();
    m_check = GameGateCheck{};
}

bool GameViewState::Tick(std::uint32_t nowMs, int gate, bool testing, bool passed,
                         bool sequential) {
    if (!m_view) return false;
    m_taken.clear();
    const bool present = m_view->Take(nowMs, m_taken);
    // Starts one check per test, not one per tick.
    if (testing && !m_check.Running()) {
        std::vector<int> gates;
        if (sequential) {
            gates = {8, 9};
        } else {
            gates = {0, 1, 2, 3, 4, 5, 6, 7};
        }
        m_check.Start(m_nodes, gates, nowMs);
    }
    bool fresh = false;
    if (m_check.Running()) {
        m_check.Device(gate, nowMs);
        for (const GameChange& c : m_taken) m_check.Game(c);
        if (!testing) {
            if (passed) {
                m_table = m_check.Finish(nowMs);
                ++m_revision;
                fresh = true;
            } else {
                // The test was reset: nothing of it is tabled.
                m_check = GameGateCheck{};
            }
        }
    }
    // Dropped last, so changes taken on the final tick still reach the check.
    if (!present) m_view.reset();
    return fresh;
}

}  // namespace korvex
