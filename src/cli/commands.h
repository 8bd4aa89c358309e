// The entry points of each subcommand, one file each (read_command.cpp, ...),
// for the table in subcommands.cpp.
#pragma once

#include <string>

namespace CLI {
// References are all that is needed below, so a declaration does and CLI11 stays out of the files
// that include this one.
class App;
}

namespace kb::platform {
struct HostOptions;
}

namespace kb::cli {

// The functions of a subcommand are called in the order Add, Check, Run. Add binds the options to
// variables in the command's own file, Check sees them filled in and returns "" or the text of a
// usage error, and Run returns the exit status. The argument of Check holds the host options as
// typed, without what a settings file adds.
void AddReadOptions(CLI::App& sub);
std::string CheckRead(const platform::HostOptions& given);
int RunRead();

void AddWriteOptions(CLI::App& sub);
std::string CheckWrite(const platform::HostOptions& given);
int RunWrite();

void AddVerifyOptions(CLI::App& sub);
std::string CheckVerify(const platform::HostOptions& given);
int RunVerify();

void AddReportOptions(CLI::App& sub);
std::string CheckReport(const platform::HostOptions& given);
int RunReport();

void AddExportOptions(CLI::App& sub);
std::string CheckExport(const platform::HostOptions& given);
int RunExport();

void AddImportOptions(CLI::App& sub);
std::string CheckImport(const platform::HostOptions& given);
int RunImport();

void AddPortsOptions(CLI::App& sub);
std::string CheckPorts(const platform::HostOptions& given);
int RunPorts();

void AddDiffOptions(CLI::App& sub);
std::string CheckDiff(const platform::HostOptions& given);
int RunDiff();

void AddCheckOptions(CLI::App& sub);
std::string CheckCheck(const platform::HostOptions& given);
int RunCheck();

void AddCompletionOptions(CLI::App& sub);
std::string CheckCompletion(const platform::HostOptions& given);
int RunCompletion();

void AddConfigOptions(CLI::App& sub);
std::string CheckConfig(const platform::HostOptions& given);
int RunConfig();

}  // namespace kb::cli
