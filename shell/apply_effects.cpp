// Carries out what the calibrator asked, in its order, through the ports.
#include <type_traits>
#include <variant>

#include "shell/gear_shift_dlg.h"

namespace korvex {

// Effects run one at a time in list order, so a slow one holds back those behind it.
void CZentraGearShiftDlg::Apply(const Effects& effects) {
    for (const Effect& e : effects) Apply(e);
}

// The branch is chosen at compile time from the alternative's type. With no final else, an
// alternative that has no branch here still compiles and does nothing.
void CZentraGearShiftDlg::Apply(const Effect& e) {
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
            } else if constexpr (std::is_same_v<T, effect::MarkLever>) {
                m_ppTraceMap.MarkLever(x.x, x.y);
            } else if constexpr (std::is_same_v<T, effect::MarkPoints>) {
                // The list is flat, x before y: four values mark two points, (xy[0], xy[1]) and
                // (xy[2], xy[3]). Its size must be even, as each pass reads two.
                for (std::size_t i = 0; i < x.xy.size(); i += 2) {
                    m_ppTraceMap.MarkPoint(x.xy[i], x.xy[i + 1]);
                }
            } else if constexpr (std::is_same_v<T, effect::StoreSequential>) {
                StoreSequentialCalibration();
            } else if constexpr (std::is_same_v<T, effect::Diagnostic>) {
                m_ports.diag.OutputDebugString(x.line.c_str());
            } else if constexpr (std::is_same_v<T, effect::LoadStored>) {
                // Sleeps 500 ms before it queues the calibration reads; their replies come later.
                LoadStoredCalibration();
            } else if constexpr (std::is_same_v<T, effect::StoreFineTune>) {
                // Either call queues nothing when no backup could be kept, and then forgets the
                // editor's saved mark.
                if (x.sequential) {
                    ApplySequentialFineTune();
                } else {
                    ApplyH8FineTune();
                }
            }
        },
        e);
}

}  // namespace korvex
