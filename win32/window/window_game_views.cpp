/*
 * Chooses the source of a game view afresh at each Open, by the path asked for.
 */
#include "win32/window/window_game_views.h"

namespace korvex::win32 {

WindowGameViews::WindowGameViews(sim::SimulatedHidHost* simHost) : m_simHost(simHost) {
    if (simHost) m_simulated = std::make_unique<sim::SimulatedGameViewSource>(*simHost);
}

std::unique_ptr<GameView> WindowGameViews::Open(const std::string& hidPath) {
    // m_simulated is set only when m_simHost is not null, so testing it first guards the call.
    if (m_simulated && m_simHost->Shifter(hidPath)) return m_simulated->Open(hidPath);
    return m_windows.Open(hidPath);
}

}  // namespace korvex::win32
