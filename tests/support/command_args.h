// Calls the command line's entry points as main would, from a list of words.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kb::test {

struct Called {
  int status = 0;
  std::string out, err;  // what was written to standard output and error
};

// Calls call with "kb300prog" and args as argc and argv, the standard
// streams captured; without a SettingsFiles of the test's own, with one
// that holds no file.
Called CallWithArgs(std::vector<std::string> args, const std::function<int(int, char**)>& call);

// The general options' environment variables.
inline constexpr const char* kHostVariables[] = {"KB300_COM1",    "KB300_COM2",   "KB300_SOUND",
                                                 "KB300_PRINTER", "KB300_DRIVES", "KB300_FAST_LINK"};

// A test of the command line as main calls it: the host settings and their
// variables as at start, before and after each test.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Parses, or with run set runs, the arguments; the standard streams
  // captured in out and err.
  int Call(std::vector<std::string> args, bool run);
  int Parse(std::vector<std::string> args) { return Call(std::move(args), false); }
  int Run(std::vector<std::string> args) { return Call(std::move(args), true); }

  std::string out, err;
};

}  // namespace kb::test
