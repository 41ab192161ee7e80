#pragma once
// The game view of whichever shifter the window links: the simulated
// shifter's joystick for its paths, the machine's evdev nodes for the rest.
#include <memory>
#include <string>

#include "hidraw/evdev_game_view.h"
#include "platform/game_view.h"

namespace korvex::app {

class GameViews final : public GameViewSource {
public:
    // simulated may be null; it answers only for paths it holds.
    explicit GameViews(GameViewSource* simulated, bool (*simulatedPath)(const std::string&))
        : m_simulated(simulated), m_simulatedPath(simulatedPath) {}
    std::unique_ptr<GameView> Open(const std::string& hidPath) override {
        if (m_simulated && m_simulatedPath && m_simulatedPath(hidPath)) {
            return m_simulated->Open(hidPath);
        }
        return m_evdev.Open(hidPath);
    }

private:
    GameViewSource* m_simulated;
    bool (*m_simulatedPath)(const std::string&);
    hid::EvdevGameViewSource m_evdev;
};

}  // namespace korvex::app
