#pragma once

namespace korvex::headless {

// `korvex-tool --headless --scenario FILE [--events FILE] [--snapshots DIR]
// [--scale F] [--fit-candidates N] [--verbose]`: runs a scenario in virtual
// time and writes its event log. Returns the process exit status (2 for a bad
// scenario or bad arguments). argv holds the arguments after "--headless".
int RunHeadlessMain(int argc, char** argv);

}  // namespace korvex::headless
