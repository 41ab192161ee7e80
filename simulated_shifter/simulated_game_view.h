#pragma once
// The simulated shifter's joystick as games would see it: one game node per
// shifter, each gate a button (gear n button n, reverse 8, minus 9, plus 10,
// as BTN_TRIGGER_HAPPY1..10), the lever two axes (ABS_X, ABS_Y), with the
// departures its config's gameFault asks for.
#include <memory>
#include <string>

#include "platform/game_view.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {

class SimulatedGameViewSource final : public GameViewSource {
public:
    explicit SimulatedGameViewSource(SimulatedHidHost& host) : m_host(host) {}
    std::unique_ptr<GameView> Open(const std::string& hidPath) override;

private:
    SimulatedHidHost& m_host;
};

// The fault a --game-fault word names: "wrong", "missing", "neutral",
// "none"; false for any other word.
bool ParseGameFault(const std::string& word, GameFault& fault);

}  // namespace korvex::sim
