#pragma once
// What games see of the linked shifter, as the dialog keeps it: the game
// view opened for the link, the gate check run while the Test step runs, the
// table of the last test that passed, and the one notice when games see no
// node of this shifter. The window reads it; nothing of it runs on a tick
// without readable game nodes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/game_gate_check.h"
#include "platform/game_view.h"

namespace korvex {

class GameViewState {
public:
    void SetSource(GameViewSource* source) { m_source = source; }
    // At the link's start: opens the view of the device at path. False when
    // games see no readable node of it (the notice to give once).
    bool Open(const std::string& path);
    // At the link's close: the view goes, the last table stays.
    void Close();
    // True when a tick has something to take.
    bool Active() const { return m_view != nullptr; }

    // One tick: the game view's changes, the shifter's gate, and where the
    // test is. testing: a gate test of the mode runs; passed: it has passed
    // (the table is made then). Returns true when the table is new.
    bool Tick(std::uint32_t nowMs, int gate, bool testing, bool passed, bool sequential);

    // The last test's table, if a test passed with game nodes.
    const std::optional<GameGateTable>& Table() const { return m_table; }
    // Counts new tables and notices, for a view to see a change.
    std::uint64_t Revision() const { return m_revision; }
    // The last open found no readable node: the notice, in the language Tr
    // gives now ("" when there is none to give).
    bool NoNodes() const { return m_noNodes; }
    std::string NoticeText() const;
    // The nodes of the open view (none without one).
    const std::vector<GameNode>& Nodes() const { return m_nodes; }

private:
    GameViewSource* m_source = nullptr;
    std::unique_ptr<GameView> m_view;
    std::vector<GameNode> m_nodes;
    GameGateCheck m_check;
    std::optional<GameGateTable> m_table;
    bool m_noNodes = false;
    std::uint64_t m_revision = 0;
    std::vector<GameChange> m_taken;  // kept for its capacity
};

}  // namespace korvex
