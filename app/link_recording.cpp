#include "app/link_recording.h"

#include <cstdio>

#include "platform/text_escape.h"

namespace korvex::app {

bool LinkRecording::SetUp(const recording::RecordingOptions& options, std::string& error) {
    if (!options.replay.empty()) {
        auto loaded = std::make_shared<recording::Recording>();
        if (!recording::LoadRecording(options.replay, *loaded, error)) return false;
        m_replay = std::move(loaded);
    }
    if (!options.record.empty()) {
        m_sink = recording::RecordingSink::Create(
            options.record, recording::kDefaultLimitBytes, &recording::SteadyMicros,
            [](const std::string& notice) {
                // Any thread: one whole line, written at once.
                std::fprintf(stderr, "korvex-tool: %s\n", PrintableText(notice).c_str());
            },
            error);
        if (!m_sink) return false;
    }
    return true;
}

HidHost* LinkRecording::Wrap(HidHost* host) {
    if (!m_sink || !host) return host;
    m_host = std::make_unique<recording::RecordingHost>(*host, m_sink, &recording::DefaultIdentity);
    return m_host.get();
}

bool SetUpLinkRecording(const std::vector<std::string>& args, LinkRecording& recording) {
    const recording::RecordingOptions options = recording::ParseRecordingOptions(args);
    std::string error = options.error;
    if (error.empty() && recording.SetUp(options, error)) return true;
    std::fprintf(stderr, "korvex-tool: %s\n", PrintableText(error).c_str());
    return false;
}

}  // namespace korvex::app
