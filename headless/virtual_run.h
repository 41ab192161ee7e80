#pragma once
// Runs a scenario against the whole program (the dialog object, its link and
// a simulated shifter) in virtual time, and writes the event log.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "headless/scenario.h"
#include "platform/text_renderer.h"
#include "recording/recording_host.h"

namespace korvex::headless {

// Seeding candidates per gear-zone fit when the command line gives none:
// enough for the fitting to settle on a worked H gate, and a fixed count
// keeps runs reproducible (a time box would depend on the machine).
constexpr int kDefaultFitCandidates = 60;

struct RunOptions {
    double scale = 1.0;  // display scale: DPI = 96 x scale
    int fitCandidates = kDefaultFitCandidates;
    std::string snapshotsDir;  // empty: snapshot steps do nothing
    bool verbose = false;      // diagnostic lines also to the error stream
    bool skipSeq = false;      // "-skipseq": only the eight H8 gate tiles
    // Text of the panels; null: text through Qt (needs a QGuiApplication).
    TextRenderer* text = nullptr;
    // Played by the simulated shifter (the scenario's "replay", loaded).
    std::shared_ptr<const recording::Recording> replay;
    // Non-null: every link of the run is recorded there, timed by the run's
    // virtual clock.
    std::shared_ptr<recording::RecordingSink> record;
    // The map drawn at every display call, as a window draws it, instead of
    // only for a snapshot: the same snapshots and events, more work (tests).
    bool drawMapEveryCall = false;
};

// Client area in pixels at a display scale, as the dialog computes its
// factors from the DPI: ceil(807 x dpi / 96) by ceil(471 x dpi x 0.985 / 96).
struct ClientSize {
    unsigned dpi = 96;
    int width = 807;
    int height = 464;
};
ClientSize ClientSizeForScale(double scale);

// Exit status of a run: 0, or 1 when a snapshot could not be written or
// virtual time stopped advancing (reasons go to errors).
int RunScenario(const Scenario& scenario, const RunOptions& options, std::ostream& events,
                std::ostream& errors);

}  // namespace korvex::headless
