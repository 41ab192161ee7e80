#pragma once
// What every terminal action shares: its exit statuses, its message line and
// the choice of the shifter it works on.
#include <optional>
#include <string>

#include "cli/actions.h"

namespace korvex::cli {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;

// Writes "korvex-tool: message" (translated) to err; returns status.
int Problem(CliContext& c, int status, const std::string& message);
// The shifter an action works on: the --device one, else the only one;
// nullopt (status set, the reason written) when there is none to choose.
std::optional<std::string> ChooseShifter(CliContext& c, const CliRequest& r, int& status);

}  // namespace korvex::cli
