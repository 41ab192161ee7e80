#pragma once
// What games see of whichever shifter the window links: the simulated
// shifter's joystick for the shifters it holds, the device's joystick
// collections (as DirectInput reads them) for the rest.
#include <memory>
#include <string>

#include "platform/game_view.h"
#include "simulated_shifter/simulated_game_view.h"
#include "simulated_shifter/simulated_shifter.h"
#include "winhid/hid_game_view.h"

namespace korvex::win32 {

class WindowGameViews final : public GameViewSource {
public:
    // simHost may be null (no simulated shifter).
    explicit WindowGameViews(sim::SimulatedHidHost* simHost);
    std::unique_ptr<GameView> Open(const std::string& hidPath) override;

private:
    sim::SimulatedHidHost* m_simHost;
    std::unique_ptr<sim::SimulatedGameViewSource> m_simulated;
    winhid::HidGameViewSource m_windows;
};

}  // namespace korvex::win32
