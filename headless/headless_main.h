#pragma once
#include <string>
#include <vector>

namespace korvex::headless {

// `korvex-tool --headless --scenario FILE [--events FILE] [--snapshots DIR]
// [--scale F] [--fit-candidates N] [--verbose] [-skipseq]`: runs a scenario
// in virtual time and writes its event log. Returns the process exit status
// (2 for a bad scenario or bad arguments, before anything is written). args
// are the runner's arguments (after "--headless").
int RunHeadlessMain(const std::vector<std::string>& args);

}  // namespace korvex::headless
