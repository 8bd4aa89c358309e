// The entry points of each subcommand, one file each (read_command.cpp, ...),
// for the table in subcommands.cpp.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace kb::cli {

void AddReadOptions(CLI::App& sub);
std::string CheckRead();
int RunRead();

void AddWriteOptions(CLI::App& sub);
std::string CheckWrite();
int RunWrite();

void AddVerifyOptions(CLI::App& sub);
std::string CheckVerify();
int RunVerify();

}  // namespace kb::cli
