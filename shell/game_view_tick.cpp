// What games see, beside the dialog's own view of the shifter: the game
// view opened at the link start and read on each tick while it has nodes.
#include "games/game_gate_check.h"
#include "i18n/translate.h"
#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::OpenGameView() {
    if (!m_games.Open(m_shifter.Path())) {
        // Diagnostic lines stay English whatever the user's language.
        const i18n::EnglishOnly english;
        DebugLine("%s\n", m_games.NoticeText().c_str());
        return;
    }
    for (const GameNode& n : m_games.Nodes()) {
        DebugLine("game node %s: %s\n", n.nodes.c_str(),
                  n.readable ? n.name.c_str() : n.error.c_str());
    }
}

void CZentraGearShiftDlg::GameViewTick() {
    if (!m_games.Active()) return;
    const int progress = m_calibrator.Steps().TestProgress();
    const bool sequential = SequentialMode();
    const bool testing = sequential ? SeqStep() == STEP_SEQ_TEST && progress >= 8 && progress <= 9
                                    : H8Step() == STEP_H8_TEST && progress >= 0 && progress <= 7;
    const bool passed = sequential ? progress > 9 : progress > 7;
    const auto gate = EngagedGate(static_cast<std::uint32_t>(m_calibrator.Lever().Buttons()));
    if (m_games.Tick(m_ports.clock.TimeGetTime(), gate, testing, passed, sequential)) {
        // The table in the diagnostic lines too: the bug report keeps them.
        const i18n::EnglishOnly english;
        const std::string text = GameTableText(*m_games.Table());
        DebugLine("what games see:\n%s", text.c_str());
    }
}

}  // namespace korvex
