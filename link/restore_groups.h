#pragma once
// The one restore: what a restore of stored values writes, in which order,
// and the pause after each group. The window's "Restore previous" and the
// terminal's --restore both send this table through their own queue.
#include <array>
#include <cstdint>
#include <span>

#include "link/shifter_link.h"
#include "link/stored_set.h"

namespace korvex {

// The shifter's time alone after a group's commit before anything else
// arrives: what the H8 fine-tune's Apply gives a commit (store::kH8FineTune).
// The commit is where the shifter puts the group into its memory; nothing
// says how long that takes or that a write arriving meanwhile is kept, so
// the next group's writes (and, after the last, the read-back or the close)
// wait for it.
inline constexpr std::uint32_t kRestoreCommitPauseMs = 100;

namespace restore {
// Goes first; the first group's commit stores it.
inline constexpr Command kFirst = Command::AnalogModeWrite;

// Which values of the stored record a group writes.
enum class Part { H8, Sequential };

struct Group {
    Part part;
    std::span<const StoreStep> steps;
};

// The store groups of a calibration (the H8 values row is left out while the
// limits are equal), each followed by its commit's pause.
inline constexpr std::array<StoreStep, 5> kH8{{{Command::H8GainStore},
                                               {Command::H8RegisterQ},
                                               {Command::H8CalibrationWrite},
                                               {Command::Commit},
                                               StoreStep::Pause(kRestoreCommitPauseMs)}};
inline constexpr std::array<StoreStep, 5> kSequential{{{Command::SeqGainStore},
                                                       {Command::SeqRegisterI},
                                                       {Command::SeqBoundariesWrite},
                                                       {Command::Commit},
                                                       StoreStep::Pause(kRestoreCommitPauseMs)}};

inline constexpr std::array<Group, 2> kGroups{{{Part::H8, kH8}, {Part::Sequential, kSequential}}};

// The analog-mode write's value: 0 turns the mode on.
constexpr int AnalogValue(bool analogModeOn) { return analogModeOn ? 0 : 1; }

// A group's values from the stored values of a record or a file.
inline StoreValues ValuesOf(Part part, const StoredSet& v) {
    if (part == Part::H8) return {v.h8Gain, v.h8, {}};
    return {v.sequentialGain, {}, v.sequential};
}
}  // namespace restore

}  // namespace korvex
