#pragma once
// The end of a recording file, for a bug report: read from its end, never
// whole, so a recording of any size costs the report a bounded read.
#include <cstddef>
#include <string>

namespace korvex::recording {

// What a bug report reads of a recording at most: a minute of a shifter
// reporting 1000 times a second, with room to spare.
constexpr std::size_t kTailLimitBytes = 8u << 20;
// How far before the tail a link's header is looked for.
constexpr std::size_t kHeaderSearchBytes = 64u << 20;

struct RecordingTail {
    // A recording: the last link's header and its reports (its last
    // limitBytes at most), for LastMinuteOfRecording; the whole file when it
    // is no larger.
    std::string text;
    // Reports of the last link before the tail are left out.
    bool cut = false;
    // Empty, or why nothing could be taken (the file unreadable, no link's
    // header found).
    std::string problem;
    // Empty, or what the reader of the report must know of text: a header
    // that may not be its link's own.
    std::string note;
};

RecordingTail ReadRecordingTail(const std::string& path, std::size_t limitBytes = kTailLimitBytes,
                                std::size_t headerSearchBytes = kHeaderSearchBytes);

}  // namespace korvex::recording
