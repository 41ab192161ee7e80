/*
 * Turns the simulated shifter's joystick state into the button and axis changes a game would
 * receive. Opening a path yields a view with one node, and each Take compares a fresh snapshot
 * with the last one reported and appends only the differences. The configured fault alters the
 * node's buttons or the gate mapping, never the shifter itself.
 */
#include "simulated_shifter/simulated_game_view.h"

#include <array>

namespace korvex::sim {

namespace {

constexpr std::uint16_t kTriggerHappy1 = 0x2c0;  // BTN_TRIGGER_HAPPY1
constexpr std::uint16_t kAbsX = 0x00;
constexpr std::uint16_t kAbsY = 0x01;
constexpr int kGates = 10;
constexpr int kNeutralButton = 10;  // the eleventh, with HeldInNeutral

class SimulatedGameView final : public GameView {
public:
    // The host is held by reference and must outlive the view; the shifter is shared. The fault is
    // read once, here.
    SimulatedGameView(SimulatedHidHost& host, std::string path,
                      std::shared_ptr<SimulatedShifter> shifter)
        : m_host(host), m_path(std::move(path)), m_shifter(std::move(shifter)) {
        m_fault = m_shifter->Config().gameFault;
        GameNode node;
        node.name = "Simulated shifter (joystick)";
        node.nodes = "sim-event0 and sim-js0";
        node.path = "sim:event0";
        // The held-in-neutral fault needs a button no gate uses, so the node gets an eleventh,
        // index 10. m_pressed is sized to match the button list.
        const int count = m_fault == GameFault::HeldInNeutral ? kGates + 1 : kGates;
        for (int i = 0; i < count; ++i) {
            node.buttons.push_back({static_cast<std::uint16_t>(kTriggerHappy1 + i),
                                    "BTN_TRIGGER_HAPPY" + std::to_string(i + 1)});
        }
        node.axes = {{kAbsX, "ABS_X"}, {kAbsY, "ABS_Y"}};
        m_nodes.push_back(std::move(node));
        m_pressed.resize(static_cast<std::size_t>(count), false);
    }

    const std::vector<GameNode>& Nodes() const override { return m_nodes; }

    bool Take(std::uint32_t nowMs, std::vector<GameChange>& out) override {
        // Leaves before any state changes, so a detached shifter produces no release events.
        if (!m_host.Attached(m_path)) return false;
        // One snapshot, so the gates and both axes belong to the same moment.
        const SimulatedShifter::Joystick j = m_shifter->JoystickNow();
        std::vector<bool> pressed(m_pressed.size(), false);
        for (int gate = 0; gate < kGates; ++gate) {
            if ((j.gates & (1u << gate)) == 0) continue;
            int button = gate;
            // Gate bit 3 is gear 4; under this fault it presses index 2, the button of gear 3.
            if (m_fault == GameFault::WrongButton && gate == 3) button = 2;
            // Gear 5 then presses nothing, though the axes still move.
            if (m_fault == GameFault::MissingButton && gate == 4) continue;
            pressed[static_cast<std::size_t>(button)] = true;
        }
        if (m_fault == GameFault::HeldInNeutral && j.gates == 0) pressed[kNeutralButton] = true;
        for (std::size_t b = 0; b < pressed.size(); ++b) {
            if (pressed[b] == m_pressed[b]) continue;
            // The change carries the index into the node's button list, not the BTN code.
            out.push_back({nowMs, 0, GameControlKind::Button, static_cast<std::uint16_t>(b),
                           pressed[b] ? 1 : 0});
        }
        m_pressed = std::move(pressed);
        const std::array<int, 2> axes{j.x, j.y};
        for (std::size_t a = 0; a < axes.size(); ++a) {
            // Axis values are clamped to 0..255, so the initial -1 differs from both and the first
            // Take reports each axis. Buttons start as released, so only pressed ones appear then.
            if (axes[a] == m_axes[a]) continue;
            m_axes[a] = axes[a];
            out.push_back(
                {nowMs, 0, GameControlKind::Axis, static_cast<std::uint16_t>(a), axes[a]});
        }
        return true;
    }

private:
    SimulatedHidHost& m_host;
    std::string m_path;
    std::shared_ptr<SimulatedShifter> m_shifter;
    GameFault m_fault = GameFault::None;
    std::vector<GameNode> m_nodes;
    std::vector<bool> m_pressed;
    std::array<int, 2> m_axes{-1, -1};  // none reported yet
};

}  // namespace

std::unique_ptr<GameView> SimulatedGameViewSource::Open(const std::string& hidPath) {
    auto shifter = m_host.Shifter(hidPath);
    if (!shifter || shifter->Config().gameFault == GameFault::NoNodes) {
        // An unknown path and the no-nodes fault both give a view object, not a null pointer.
        return std::make_unique<NoGameView>();
    }
    return std::make_unique<SimulatedGameView>(m_host, hidPath, std::move(shifter));
}

// The word "none" means no game nodes, not the absence of a fault. An unknown word leaves the
// caller's value untouched.
bool ParseGameFault(const std::string& word, GameFault& fault) {
    if (word == "wrong") {
        fault = GameFault::WrongButton;
    } else if (word == "missing") {
        fault = GameFault::MissingButton;
    } else if (word == "neutral") {
        fault = GameFault::HeldInNeutral;
    } else if (word == "none") {
        fault = GameFault::NoNodes;
    } else {
        return false;
    }
    return true;
}

}  // namespace korvex::sim
