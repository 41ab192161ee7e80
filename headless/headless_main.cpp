#include "headless/headless_main.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "headless/arguments.h"
#include "headless/gui_application.h"
#include "headless/scenario.h"
#include "headless/virtual_run.h"

namespace korvex::headless {

int RunHeadlessMain(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    HeadlessArgs options;
    std::string error;
    if (!ParseHeadlessArgs(args, options, error)) {
        std::cerr << "korvex-tool: " << error << "\n" << kHeadlessUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kHeadlessUsage;
        return 0;
    }

    std::ifstream file(options.scenario, std::ios::binary);
    if (!file) {
        std::cerr << "korvex-tool: cannot read scenario " << options.scenario << "\n";
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    Scenario scenario;
    ScenarioError bad;
    if (!ParseScenario(text.str(), scenario, bad)) {
        std::cerr << options.scenario << ":" << bad.line << ": " << bad.message << "\n";
        return 2;
    }

    EnsureGuiApplication();
    if (!options.snapshots.empty() && !QDir().mkpath(QString::fromStdString(options.snapshots))) {
        std::cerr << "korvex-tool: cannot create the snapshot folder " << options.snapshots << "\n";
        return 2;
    }
    std::ofstream eventsFile;
    if (!options.events.empty()) {
        eventsFile.open(options.events, std::ios::binary | std::ios::trunc);
        if (!eventsFile) {
            std::cerr << "korvex-tool: cannot write the event log " << options.events << "\n";
            return 2;
        }
    }
    std::ostream& events = options.events.empty() ? std::cout : eventsFile;

    RunOptions run;
    run.scale = options.scale;
    if (options.fitCandidates > 0) run.fitCandidates = options.fitCandidates;
    run.snapshotsDir = options.snapshots;
    run.verbose = options.verbose;
    int status = RunScenario(scenario, run, events, std::cerr);
    events.flush();
    if (!events) {
        std::cerr << "korvex-tool: the event log could not be written completely\n";
        status = 1;
    }
    return status;
}

}  // namespace korvex::headless
