/*
 * Works out which game buttons each shifter gate produces by charging the time a button is down to
 * the gate engaged during that time. Start clears the state, Game and Device feed in button and
 * gate changes in time order, and Finish turns the totals into rows and warnings. Each of the last
 * three calls Advance before it changes or reads the state, so elapsed time goes to the gate and
 * buttons that held until then. The text functions below need only the finished table.
 */
#include "games/game_gate_check.h"

#include <algorithm>

#include "i18n/translate.h"

namespace korvex {

using i18n::Format;
using i18n::Tr;

void GameGateCheck::Start(const std::vector<GameNode>& nodes, const std::vector<int>& gates,
                          std::uint32_t nowMs) {
    *this = GameGateCheck{};
    // This also sets the gate back to -1, so a gate already engaged must be reported again through
    // Device after Start.
    m_running = true;
    m_nodes = nodes;
    m_gates = gates;
    m_last = nowMs;
}

void GameGateCheck::Advance(std::uint32_t nowMs) {
    // An equal or earlier time adds nothing, which also keeps the unsigned subtraction below from
    // wrapping.
    if (nowMs <= m_last) return;
    const std::uint32_t dt = nowMs - m_last;
    // With gate 2 engaged and a button down since 100, a call at 140 adds 40 to that pair. Time in
    // neutral is kept under gate -1.
    for (const auto& [button, press] : m_down) m_overlap[{m_gate, button}] += dt;
    m_last = nowMs;
}

void GameGateCheck::Game(const GameChange& change) {
    if (!m_running) return;
    Advance(change.timeMs);
    // Releases and axis moves count too; Finish uses this to tell NoButton from SeenByNoNode.
    if (m_gate >= 0) m_anyChange.insert(m_gate);
    if (change.kind == GameControlKind::Axis) {
        if (m_gate >= 0) m_axesMoved.insert(m_gate);
        return;
    }
    const GameButtonRef ref{change.node, change.control};
    if (change.value != 0) {
        // A repeated nonzero value keeps the first press, with the gate and epoch it began in.
        m_down.try_emplace(ref, Press{change.timeMs, m_gate, m_gateEpoch});
        return;
    }
    const auto it = m_down.find(ref);
    if (it == m_down.end()) return;
    // Pressed and let go inside one engagement of a gate.
    if (it->second.gate >= 0 && it->second.gateEpoch == m_gateEpoch) {
        // The epoch rises at every gate change, so a press begun in gate 3 and released after a
        // trip through neutral back to gate 3 is not whole.
        m_whole.insert({it->second.gate, ref});
    }
    m_down.erase(it);
}

void GameGateCheck::Device(int gate, std::uint32_t nowMs) {
    if (!m_running || gate == m_gate) return;
    // Must come before m_gate changes, or the time spent in the old gate would be charged to the
    // new one.
    Advance(nowMs);
    m_gate = gate;
    ++m_gateEpoch;
    if (gate >= 0) m_engaged.insert(gate);
}

GameGateTable GameGateCheck::Finish(std::uint32_t nowMs) {
    // Buttons still held have had no release, so their last stretch is added here.
    Advance(nowMs);
    GameGateTable t;
    t.nodes = m_nodes;
    const bool anyReadable =
        std::any_of(m_nodes.begin(), m_nodes.end(), [](const GameNode& n) { return n.readable; });
    if (!anyReadable) t.warnings.push_back({GameWarningKind::NoNodes});

    // Remembers the first gate, in m_gates order, that gave each button. If gates 0, 1 and 4 share
    // one, the warnings pair 0 with 1 and 0 with 4.
    std::map<GameButtonRef, int> firstGate;
    for (const int gate : m_gates) {
        GameGateRow row;
        row.gate = gate;
        row.engaged = m_engaged.count(gate) != 0;
        row.axesMoved = m_axesMoved.count(gate) != 0;
        std::set<GameButtonRef> seen;
        for (const auto& [key, ms] : m_overlap) {
            // A button carried over from the previous gate for 29 ms is left out; at 30 ms it
            // counts.
            if (key.first == gate && ms >= kGateMs) seen.insert(key.second);
        }
        // Adds short taps: a 5 ms press wholly inside the gate misses the limit above but still
        // counts.
        for (const auto& key : m_whole) {
            if (key.first == gate) seen.insert(key.second);
        }
        row.buttons.assign(seen.begin(), seen.end());
        // Without a readable node, missing buttons say nothing about the gate, so only NoNodes is
        // given.
        if (anyReadable && row.engaged) {
            if (row.buttons.empty()) {
                t.warnings.push_back({m_anyChange.count(gate) != 0 ? GameWarningKind::NoButton
                                                                   : GameWarningKind::SeenByNoNode,
                                      gate});
            }
            for (const auto& b : row.buttons) {
                const auto [it, fresh] = firstGate.try_emplace(b, gate);
                if (!fresh) {
                    t.warnings.push_back({GameWarningKind::SameButton, it->second, gate, b});
                }
            }
        }
        t.rows.push_back(std::move(row));
    }
    for (const auto& [key, ms] : m_overlap) {
        if (key.first < 0 && ms >= kNeutralMs) {
            t.warnings.push_back({GameWarningKind::HeldInNeutral, -1, -1, key.second});
        }
    }
    m_running = false;
    return t;
}

// The gate must be 0 to 9, as the index is not checked; -1 has no label.
const char* GateLabel(int gate) {
    static const char* const kLabels[] = {"1", "2", "3", "4", "5", "6", "7", "R", "-", "+"};
    return kLabels[gate];
}

std::string GameGateName(int gate) {
    if (gate >= 0 && gate < 7) return Format(Tr(N_("Gear %d")), gate + 1);
    if (gate == 7) return Tr(N_("Reverse"));
    if (gate == 8) return Tr(N_("Minus"));
    if (gate == 9) return Tr(N_("Plus"));
    return "?";
}

std::string GameButtonText(const GameGateTable& table, const GameButtonRef& button) {
    if (button.node >= table.nodes.size()) return "?";
    const GameNode& node = table.nodes[button.node];
    const std::string code =
        button.control < node.buttons.size() ? node.buttons[button.control].name : "?";
    // Controls count from 0 but are shown from 1, so control 2 reads as button 3.
    return Format(Tr(N_("button %d (%s), %s")), button.control + 1, code.c_str(),
                  node.nodes.c_str());
}

std::string GameRowText(const GameGateTable& table, const GameGateRow& row) {
    const std::string gate = GameGateName(row.gate);
    if (!row.engaged) return Format(Tr(N_("%s → not engaged during the test")), gate.c_str());
    if (row.buttons.empty()) return Format(Tr(N_("%s → no button")), gate.c_str());
    std::string buttons;
    for (const auto& b : row.buttons) {
        if (!buttons.empty()) buttons += "; ";
        buttons += GameButtonText(table, b);
    }
    return Format("%s → %s", gate.c_str(), buttons.c_str());
}

std::string GameWarningText(const GameGateTable& table, const GameWarning& w) {
    const std::string gate = GameGateName(w.gate);
    switch (w.kind) {
        case GameWarningKind::NoNodes:
            // An empty list means no node was found; otherwise the first node's error speaks for
            // them all.
            if (table.nodes.empty()) {
                return Tr(N_("Games see no game node of this shifter: its gates reach no game"));
            }
            return Format(Tr(N_("The shifter's game nodes cannot be read: %s")),
                          table.nodes.front().error.c_str());
        case GameWarningKind::NoButton:
            return Format(Tr(N_("Warning: %s gives games no button (only the lever's axes move)")),
                          gate.c_str());
        case GameWarningKind::SameButton: {
            const std::string other = GameGateName(w.otherGate);
            const std::string button = GameButtonText(table, w.button);
            return Format(Tr(N_("Warning: %s and %s give games the same %s")), gate.c_str(),
                          other.c_str(), button.c_str());
        }
        case GameWarningKind::HeldInNeutral: {
            const std::string button = GameButtonText(table, w.button);
            return Format(Tr(N_("Warning: %s stays pressed in neutral")), button.c_str());
        }
        case GameWarningKind::SeenByNoNode:
            return Format(Tr(N_("Warning: %s is seen by the shifter but by no game node")),
                          gate.c_str());
    }
    return {};
}

std::string GameTableText(const GameGateTable& table) {
    std::string text;
    for (const auto& row : table.rows) text += GameRowText(table, row) + "\n";
    for (const auto& w : table.warnings) text += GameWarningText(table, w) + "\n";
    return text;
}

// The lowest set bit wins: 0x06 gives gate 1. Higher bits are ignored, so 0x400 gives -1.
int EngagedGate(std::uint32_t buttons) {
    for (int gate = 0; gate < 10; ++gate) {
        if ((buttons & (1u << gate)) != 0) return gate;
    }
    return -1;
}

}  // namespace korvex
