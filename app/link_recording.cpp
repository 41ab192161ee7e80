/*
 * Turns the two file names into a loaded recording and a sink that the later steps share. SetUp
 * fills both, KeepLastMinute adds an in-memory sink only if there is none, and Wrap builds a
 * recorder around the host with that sink. Wrap hands back the bare host while no sink exists, so
 * it has to come last.
 */
#include "app/link_recording.h"

#include <cstdio>

#include "platform/text_escape.h"

namespace korvex::app {

bool LinkRecording::SetUp(const std::string& record, const std::string& replay,
                          std::string& error) {
    if (!replay.empty()) {
        // Filled through a local pointer, so m_replay stays unchanged when loading fails.
        auto loaded = std::make_shared<recording::Recording>();
        if (!recording::LoadRecording(replay, *loaded, error)) return false;
        m_replay = std::move(loaded);
    }
    if (!record.empty()) {
        m_sink = recording::RecordingSink::Create(
            record, recording::kDefaultLimitBytes, &recording::SteadyMicros,
            [](const std::string& notice) {
                // Any thread: one whole line, written at once.
                std::fprintf(stderr, "korvex-tool: %s\n", PrintableText(notice).c_str());
            },
            error);
        if (!m_sink) return false;
    }
    return true;
}

void LinkRecording::KeepLastMinute() {
    // A little more than the minute the report holds, so that it is whole.
    constexpr std::uint64_t kKeepMicros = 61'000'000;
    if (!m_sink) {
        m_sink = recording::RecordingSink::CreateInMemory(kKeepMicros, &recording::SteadyMicros);
    }
}

std::string LinkRecording::KeptRecording() const {
    return m_sink ? m_sink->KeptRecording() : std::string();
}

HidHost* LinkRecording::Wrap(HidHost* host) {
    if (!m_sink || !host) return host;
    // m_host owns the recorder, so a second Wrap destroys the one handed out before.
    m_host = std::make_unique<recording::RecordingHost>(*host, m_sink, &recording::DefaultIdentity);
    return m_host.get();
}

bool SetUpLinkRecording(const std::string& record, const std::string& replay,
                        LinkRecording& recording) {
    std::string error;
    if (recording.SetUp(record, replay, error)) return true;
    std::fprintf(stderr, "korvex-tool: %s\n", PrintableText(error).c_str());
    return false;
}

}  // namespace korvex::app
