// Calls the command line's entry points as main would, from a list of words.
#pragma once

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

}  // namespace kb::test
