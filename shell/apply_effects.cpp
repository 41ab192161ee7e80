// Carries out what the calibrator asked, in its order, through the ports.
#include <variant>

#include "shell/gear_shift_dlg.h"

namespace korvex {

void CZentraGearShiftDlg::Apply(const Effects& effects) {
    for (const Effect& e : effects) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, effect::ShowSteps>) {
                    ShowStepTiles(x.word, x.buttons);
                } else if constexpr (std::is_same_v<T, effect::SetIntensity>) {
                    SetIntensity(x.value);
                } else if constexpr (std::is_same_v<T, effect::ClearMap>) {
                    m_ppTraceMap.Clear();
                } else if constexpr (std::is_same_v<T, effect::StartMapRun>) {
                    m_ppTraceMap.StartRun();
                }
            },
            e);
    }
}

}  // namespace korvex
