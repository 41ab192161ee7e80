/*
 * Turns the arguments of a headless run into one call of RunScenario and a process exit status.
 * The scenario text is read and parsed first, then the recording it may name is loaded, and the
 * output names are compared with the inputs and with each other. Only then are the recording, the
 * event log and the snapshot folder created, in that order. A failure before the run starts prints
 * a message and returns 2; after that the status is the run's own, or 1 when the event stream has
 * failed.
 */
#include "headless/headless_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "headless/arguments.h"
#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"
#include "i18n/translate.h"
#include "platform/same_file.h"
#include "platform/text_escape.h"
#include "platform/utf8_path.h"
#include "recording/recording.h"
#include "recording/recording_host.h"

namespace korvex::headless {

namespace {

// One line to standard error; paths and values from outside are escaped.
void Complain(const std::string& message) {
    std::cerr << PrintableText("korvex-tool: " + message) << "\n";
}

// Reads the whole scenario file, refusing a folder and anything longer than
// kMaxScenarioBytes. reason: why not, empty when the file is too long.
bool ReadScenarioFile(const std::string& path, std::string& text, std::string& reason) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // On Linux fopen opens a folder for reading and only the later fread fails, so a folder is
    // refused here, with the system's own wording.
    if (S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        // Tested before the append, so text never grows past the limit; a file of exactly
        // kMaxScenarioBytes is still accepted.
        if (text.size() + n > kMaxScenarioBytes) {
            reason.clear();
            return false;
        }
        text.append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error. Without this test a file that
    // broke off half-way would be parsed as if it were complete.
    if (std::ferror(file.get())) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

int RunHeadlessMain(const std::vector<std::string>& args) {
    HeadlessArgs options;
    std::string error;
    if (!ParseHeadlessArgs(args, options, error)) {
        // After a mistake the usage goes to standard error; when asked for with the help option it
        // goes to standard output and the status is 0.
        std::cerr << PrintableText("korvex-tool: " + error) << "\n" << i18n::Tr(kHeadlessUsage);
        return 2;
    }
    if (options.help) {
        std::cout << i18n::Tr(kHeadlessUsage);
        return 0;
    }

    namespace fs = std::filesystem;
    // Every check comes before anything is written or created.
    std::string text;
    std::string reason;
    if (!ReadScenarioFile(options.scenario, text, reason)) {
        // An empty reason is how ReadScenarioFile reports the size limit. The shift turns bytes
        // into MiB: 16 << 20 bytes prints as 16.
        if (reason.empty()) {
            Complain("scenario " + options.scenario + " is larger than " +
                     std::to_string(kMaxScenarioBytes >> 20) + " MiB");
        } else {
            Complain("cannot read scenario " + options.scenario + " (" + reason + ")");
        }
        return 2;
    }
    Scenario scenario;
    ScenarioError bad;
    if (!ParseScenario(text, scenario, bad)) {
        std::cerr << PrintableText(options.scenario + ":" + std::to_string(bad.line) + ": " +
                                   bad.message)
                  << "\n";
        return 2;
    }
    std::shared_ptr<const recording::Recording> replay;
    std::string replayFile;
    if (!scenario.replay.empty()) {
        // Relative to the scenario, like any file a document names.
        // UTF-8 names: a narrow path would be read in Windows's ANSI code page.
        fs::path file = PathFromUtf8(scenario.replay);
        // A scenario runs/a.json that names b.rec loads runs/b.rec; an absolute name is taken as
        // it is.
        if (file.is_relative()) file = PathFromUtf8(options.scenario).parent_path() / file;
        // The resolved name outlives this block because the outputs are compared with it below.
        replayFile = Utf8FromPath(file);
        auto loaded = std::make_shared<recording::Recording>();
        if (!recording::LoadRecording(replayFile, *loaded, reason)) {
            Complain(reason);
            return 2;
        }
        replay = std::move(loaded);
    }
    // Nothing the run writes goes over a file it reads or writes under
    // another name: the user's scenario or recording would be lost, or two
    // outputs would share one file.
    const struct {
        const std::string& file;
        const char* what;
    } outputs[] = {{options.events, "the event log"}, {options.record, "the recording"}},
      inputs[] = {{options.scenario, "the scenario file itself"},
                  {replayFile, "the recording the scenario replays"}};
    for (const auto& out : outputs) {
        for (const auto& in : inputs) {
            if (SameFile(out.file, in.file)) {
                Complain(std::string(out.what) + " " + out.file + " is " + in.what);
                return 2;
            }
        }
        if (SameFile(out.file, options.snapshots)) {
            Complain(std::string(out.what) + " " + out.file + " is the snapshot folder");
            return 2;
        }
    }
    // The loop above pairs outputs with inputs and the folder only, so the two outputs are
    // compared with each other here.
    if (SameFile(options.events, options.record)) {
        Complain("the event log and the recording name the same file " + options.events);
        return 2;
    }
    std::error_code ec;
    const fs::path snapshots = PathFromUtf8(options.snapshots);
    // With an error code, exists returns false on failure instead of throwing. A path that cannot
    // be examined therefore passes here and is reported by create_directories below.
    if (!options.snapshots.empty() && fs::exists(snapshots, ec) &&
        !fs::is_directory(snapshots, ec)) {
        Complain("cannot create the snapshot folder " + options.snapshots +
                 " (a file of that name exists)");
        return 2;
    }

    RunOptions run;
    // The last check: creating the recording is the first thing written.
    if (!options.record.empty()) {
        // The clock given here returns 0 until the run replaces it with virtual time during its
        // set-up.
        run.record = recording::RecordingSink::Create(
            options.record, recording::kDefaultLimitBytes, [] { return std::uint64_t{0}; },
            [](const std::string& notice) { Complain(notice); }, reason);
        if (!run.record) {
            Complain(reason);
            return 2;
        }
    }
    std::ofstream eventsFile;
    bool eventsCreated = false;
    if (!options.events.empty()) {
        // Must be asked before the open, which creates the file. The clean-up below removes only a
        // log that was not there before.
        eventsCreated = !fs::exists(PathFromUtf8(options.events), ec);
        eventsFile.open(PathFromUtf8(options.events), std::ios::binary | std::ios::trunc);
        if (!eventsFile) {
            Complain("cannot write the event log " + options.events);
            return 2;
        }
    }
    // Last: the folder is made only for a run that starts.
    if (!options.snapshots.empty() && !fs::create_directories(snapshots, ec) && ec) {
        Complain("cannot create the snapshot folder " + options.snapshots + " (" + ec.message() +
                 ")");
        if (eventsCreated) {
            // Closed first, because Windows does not delete a file that is still open this way.
            // The removal may overwrite ec, whose message has been printed by now.
            eventsFile.close();
            fs::remove(PathFromUtf8(options.events), ec);
        }
        return 2;
    }
    std::ostream& events = options.events.empty() ? std::cout : eventsFile;

    run.replay = replay;
    // With Qt, the application object has to exist before the run makes its text renderer and
    // paints.
    EnsureGuiApplication();
    run.scale = options.scale;
    // Zero or less leaves the value RunOptions starts with.
    if (options.fitCandidates > 0) run.fitCandidates = options.fitCandidates;
    run.snapshotsDir = options.snapshots;
    run.verbose = options.verbose;
    run.skipSeq = options.skipSeq;
    int status = RunScenario(scenario, run, events, std::cerr);
    // Buffered output may fail only when it is flushed, for instance on a full disk, so the stream
    // is tested afterwards. A lost log turns even a successful run into status 1.
    events.flush();
    if (!events) {
        Complain("the event log could not be written completely");
        status = 1;
    }
    return status;
}

}  // namespace korvex::headless
