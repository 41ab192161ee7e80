/*
 * Runs the full command-line parser and returns only its action part.
 */
#include "cli/cli_options.h"

#include "cli/command_line.h"

namespace korvex::cli {

CliRequest ParseCliRequest(const std::vector<std::string>& args) {
    return ParseCommandLine(args).request;
}

}  // namespace korvex::cli
