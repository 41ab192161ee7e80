/*
 * Turns register replies into plain stored values and compares two sets of them. A reply that
 * carries a stored value sets that value or block and returns its stored:: bit, so a caller can
 * track what has been read.
 */
#include "link/stored_set.h"

namespace korvex {

unsigned StoredSet::Take(const RegisterReply& r) {
    switch (r.kind) {
        case ReplyKind::AnalogMode:
            // The reply's sense is inverted: 0 means on, anything else off.
            analogModeOn = r.value == 0;
            return stored::kAnalog;
        case ReplyKind::H8Gain:
            h8Gain = static_cast<int>(r.value & 0xFF);
            return stored::kH8Gain;
        case ReplyKind::SeqGain:
            sequentialGain = static_cast<int>(r.value & 0xFF);
            return stored::kSequentialGain;
        case ReplyKind::H8Calibration:
            for (std::size_t i = 0; i < h8.size(); ++i) h8[i] = r.bytes[i];
            return stored::kH8;
        case ReplyKind::SeqCalibration:
            sequential = {r.bytes[0], r.bytes[1]};
            return stored::kSequential;
        case ReplyKind::ProductId:
        case ReplyKind::Firmware:
        case ReplyKind::Serial:
        case ReplyKind::Unknown:
            break;
    }
    return 0;
}

// Stops at the first mismatch: if h8[2] is 100 against 101 and the gains differ too, the result is
// {kH8, 2, 100, 101}.
std::optional<StoredDifference> FirstDifference(const StoredSet& e, const StoredSet& a) {
    for (std::size_t i = 0; i < e.h8.size(); ++i) {
        if (e.h8[i] != a.h8[i]) return StoredDifference{stored::kH8, i, e.h8[i], a.h8[i]};
    }
    for (std::size_t i = 0; i < e.sequential.size(); ++i) {
        if (e.sequential[i] != a.sequential[i]) {
            return StoredDifference{stored::kSequential, i, e.sequential[i], a.sequential[i]};
        }
    }
    if (e.h8Gain != a.h8Gain) return StoredDifference{stored::kH8Gain, 0, e.h8Gain, a.h8Gain};
    if (e.sequentialGain != a.sequentialGain) {
        return StoredDifference{stored::kSequentialGain, 0, e.sequentialGain, a.sequentialGain};
    }
    if (e.analogModeOn != a.analogModeOn) {
        return StoredDifference{stored::kAnalog, 0, e.analogModeOn ? 1 : 0, a.analogModeOn ? 1 : 0};
    }
    // Reached only when all five members match, as operator== would find; a new member needs its
    // own check above to keep the two in step.
    return std::nullopt;
}

}  // namespace korvex
