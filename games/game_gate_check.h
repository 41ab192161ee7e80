#pragma once
// The gate check of the Test step: while each gate is engaged (as the
// shifter's own reports say), which buttons and axes the game nodes report;
// after the test, one row per gate and a plain warning for each mismatch a
// game would suffer (a gate giving no button, two gates giving one, a button
// held in neutral, a gate no game node sees).
//
// Both streams come in time order on one thread; the times are the program's
// clock when each change was taken, so a change seen one tick late on either
// side stays inside the margins below.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_view.h"

namespace korvex {

// A button of one node.
struct GameButtonRef {
    std::uint16_t node = 0;
    std::uint16_t control = 0;
    auto operator<=>(const GameButtonRef&) const = default;
};

struct GameGateRow {
    int gate = 0;          // 0..6 gears 1..7, 7 reverse, 8 minus, 9 plus
    bool engaged = false;  // the shifter reported it during the test
    std::vector<GameButtonRef> buttons;
    bool axesMoved = false;  // a game axis changed while it was engaged
};

enum class GameWarningKind : std::uint8_t {
    NoNodes,        // the shifter has no game node (or none could be read)
    NoButton,       // a gate engaged, the axes moved, no button came
    SameButton,     // two gates gave the same button
    HeldInNeutral,  // a button stayed pressed with no gate engaged
    SeenByNoNode,   // a gate engaged and no game node reported anything
};

struct GameWarning {
    GameWarningKind kind = GameWarningKind::NoNodes;
    int gate = -1;       // the gate named (NoButton, SameButton, SeenByNoNode)
    int otherGate = -1;  // SameButton: the gate sharing it
    GameButtonRef button{};
};

struct GameGateTable {
    std::vector<GameNode> nodes;
    std::vector<GameGateRow> rows;
    std::vector<GameWarning> warnings;
};

class GameGateCheck {
public:
    // A button pressed this long in a gate counts for it (a press begun and
    // ended inside the gate counts however short).
    static constexpr std::uint32_t kGateMs = 30;
    // Pressed this long with no gate engaged is held in neutral: longer than
    // a tick of lag on either side.
    static constexpr std::uint32_t kNeutralMs = 300;

    // Starts a check of these gates (in this order) on these nodes.
    void Start(const std::vector<GameNode>& nodes, const std::vector<int>& gates,
               std::uint32_t nowMs);
    bool Running() const { return m_running; }
    // A change of the game's view; ignored when not running.
    void Game(const GameChange& change);
    // The gate the shifter reports engaged (-1 none); ignored when not
    // running or unchanged.
    void Device(int gate, std::uint32_t nowMs);
    // Ends the check and gives the table.
    GameGateTable Finish(std::uint32_t nowMs);

private:
    void Advance(std::uint32_t nowMs);

    struct Press {
        std::uint32_t since = 0;
        int gate = -1;
        std::uint64_t gateEpoch = 0;
    };

    bool m_running = false;
    std::vector<GameNode> m_nodes;
    std::vector<int> m_gates;
    int m_gate = -1;
    std::uint64_t m_gateEpoch = 0;
    std::uint32_t m_last = 0;
    std::map<GameButtonRef, Press> m_down;
    // Time each button was down in each gate (-1: neutral).
    std::map<std::pair<int, GameButtonRef>, std::uint32_t> m_overlap;
    std::set<std::pair<int, GameButtonRef>> m_whole;
    std::set<int> m_engaged;
    std::set<int> m_axesMoved;
    std::set<int> m_anyChange;
};

// The gate's short label, as its tile and the terminal's JSON give it:
// "1".."7", "R", "-", "+".
const char* GateLabel(int gate);
// The gate as a user says it: "Gear 3", "Reverse", "Minus", "Plus".
std::string GameGateName(int gate);
// "button 3 (BTN_TRIGGER_HAPPY3), event5 and js0"
std::string GameButtonText(const GameGateTable& table, const GameButtonRef& button);
// "Gear 3 → button 3 (BTN_TRIGGER_HAPPY3), event5 and js0"
std::string GameRowText(const GameGateTable& table, const GameGateRow& row);
std::string GameWarningText(const GameGateTable& table, const GameWarning& warning);
// The rows then the warnings, one a line, each ending in '\n'.
std::string GameTableText(const GameGateTable& table);

// The gate a buttons word engages (lowest of bits 0..9), -1 none.
int EngagedGate(std::uint32_t buttons);

}  // namespace korvex
