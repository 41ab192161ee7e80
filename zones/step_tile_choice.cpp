/*
 * Picks the three step pictures from the current mode's step byte, uncovering them from the top
 * down.
 */
#include "zones/step_tile_choice.h"

#include "link/shifter_contract.h"
#include "res/step_pictures.h"

namespace korvex {

std::array<int, 3> ChooseStepPictures(std::uint32_t stepStates, int buttons) {
    using namespace res;
    if (stepStates == 0) return {kTileBlank, kTileBlank, kTileBlank};
    if ((buttons & contract::kSequentialModeBit) != 0) {
        // 0x0700 gives 7: only fine-tune stays blank; values besides 6 and 7 blank nothing.
        const int seq = (stepStates >> 8) & 0xFF;
        return {kTileSeqCalibration, seq == 6 ? kTileBlank : kTileSeqTest,
                seq == 6 || seq == 7 ? kTileBlank : kTileSeqFineTune};
    }
    // 0x0B0000 gives 11, leaving just the calibration picture.
    const int h8 = (stepStates >> 16) & 0xFF;
    return {kTileH8Calibration, h8 == 11 ? kTileBlank : kTileH8Test,
            h8 == 11 || h8 == 12 ? kTileBlank : kTileH8FineTune};
}

}  // namespace korvex
