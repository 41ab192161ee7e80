#pragma once
// --games-see: the shifter's game nodes, each gate the shifter reports and
// each button the game nodes report as they change, then the gate table.
#include "cli/actions.h"

namespace korvex::cli {

int RunGamesSee(const CliRequest& request, CliContext& context);

}  // namespace korvex::cli
