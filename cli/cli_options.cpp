/*
 * Keeps only the action request from the shared command-line parse.
 */
#include "cli/cli_options.h"

#include "app/command_line.h"

namespace korvex::cli {

CliRequest ParseCliRequest(const std::vector<std::string>& args) {
    return app::ParseCommandLine(args).request;
}

}  // namespace korvex::cli
