// The bash completion script of the command line, made from its parser.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace kb::cli {

// The script for the program that app parses: subcommands, their options,
// the values of each option and positional argument. It uses the functions
// of the bash-completion package.
std::string BashCompletion(const CLI::App& app);

}  // namespace kb::cli
