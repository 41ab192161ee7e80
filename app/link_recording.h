#pragma once
// --record and --replay for the window and the terminal actions: the host
// wrapped in a recorder, and the recording the simulated shifter plays.
#include <memory>
#include <string>

#include "platform/hid_host.h"
#include "recording/recording.h"
#include "recording/recording_host.h"

namespace korvex::app {

class LinkRecording {
public:
    // Loads the --replay file and creates the --record file. False, with a
    // message naming the file (and the line of a bad recording), when
    // either fails; nothing is created then.
    bool SetUp(const std::string& record, const std::string& replay, std::string& error);
    // The recording to play, or null.
    std::shared_ptr<const recording::Recording> Replay() const { return m_replay; }
    // Without a --record file, the last minute of the link is kept in memory
    // (the window's bug report holds it); call before Wrap.
    void KeepLastMinute();
    // What is kept in memory: the last link as a recording, or empty.
    std::string KeptRecording() const;
    // host itself, or the recorder wrapped around it (for as long as this
    // object lives).
    HidHost* Wrap(HidHost* host);

private:
    std::shared_ptr<const recording::Recording> m_replay;
    std::shared_ptr<recording::RecordingSink> m_sink;
    std::unique_ptr<recording::RecordingHost> m_host;
};

// Sets up --record and --replay; false after saying why on standard error
// (exit status 2).
bool SetUpLinkRecording(const std::string& record, const std::string& replay,
                        LinkRecording& recording);

}  // namespace korvex::app
