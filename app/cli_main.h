#pragma once
// The command-line actions (--list, --dump, --save, --restore) of the
// program: found before the window's options are looked at.
#include <optional>
#include <string>
#include <vector>

namespace korvex::app {

// The exit status when the command line asks for an action (or misuses one
// of its options); nullopt when the window or the headless runner goes on.
std::optional<int> RunCliAction(const std::vector<std::string>& args, const char* version);

}  // namespace korvex::app
