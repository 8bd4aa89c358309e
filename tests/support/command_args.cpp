/*
 * Calls an entry point inside the test process with a built argv and hands back its status and
 * captured streams. The fixture clears the host variables and settings before and after a test.
 * Parsing and running share one path and differ only in the function called.
 */
#include "support/command_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "cli/command_line.h"
#include "platform/options.h"
#include "support/settings_files.h"

namespace kb::test {

Called CallWithArgs(std::vector<std::string> args, const std::function<int(int, char**)>& call) {
  // The machine's settings files are never read by a test.
  std::optional<SettingsFiles> none;
  if (!SettingsFiles::Active()) none.emplace();
  args.insert(args.begin(), "kb300prog");
  std::vector<char*> argv;
  // Pointers are taken after the insert, which shifts the strings; args must not change from here
  // on.
  for (auto& a : args) argv.push_back(a.data());
  // The closing null is not counted in argc: one word gives argc 2 and three pointers.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Called called;
  called.status = call(static_cast<int>(args.size()), argv.data());
  called.out = ::testing::internal::GetCapturedStdout();
  called.err = ::testing::internal::GetCapturedStderr();
  return called;
}

void CommandLineTest::SetUp() {
  for (const char* n : kHostVariables) unsetenv(n);
  platform::Settings() = platform::HostSettings{};
}

void CommandLineTest::TearDown() { SetUp(); }

int CommandLineTest::Call(std::vector<std::string> args, bool run) {
  Called called = CallWithArgs(std::move(args), [run](int argc, char** argv) {
    return run ? cli::Main(argc, argv) : cli::ParseCommandLine(argc, argv).status;
  });
  out = called.out;
  err = called.err;
  return called.status;
}

}  // namespace kb::test
