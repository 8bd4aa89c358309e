/*
 * Checks how ParseOptions turns the command line and the KB300_ environment variables into the
 * process-wide Settings(). Each test goes through the fixture's Parse, which builds an argv,
 * captures both output streams and returns the status. The tests expect -1 when the program should
 * go on, 0 after help or version text, and 2 for a usage error. Because settings and environment
 * outlive a single call, the fixture resets both around every test.
 */
#include "platform/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kb::platform {
namespace {

// SetUp and TearDown clear exactly these names, and the help test looks for each of them. A
// variable left out here could leak in from the shell that runs the tests.
constexpr const char* kEnvNames[] = {"KB300_COM1",    "KB300_COM2",   "KB300_SOUND",
                                     "KB300_PRINTER", "KB300_DRIVES", "KB300_FAST_LINK"};

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : kEnvNames) unsetenv(n);
    Settings() = HostSettings{};
  }
  void TearDown() override {
    for (const char* n : kEnvNames) unsetenv(n);
    Settings() = HostSettings{};
  }
  // Runs ParseOptions on the arguments; the standard streams are captured.
  int Parse(std::vector<std::string> args) {
    // The program name takes argv[0]. It must go in before the pointers are collected, since
    // inserting afterwards could move the strings they point to. The closing null is not counted
    // in the size passed on.
    args.insert(args.begin(), "kb300prog");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = ParseOptions(static_cast<int>(args.size()), argv.data());
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return status;
  }
  std::string out, err;
};

TEST_F(Options, DefaultsWithoutOptionsOrEnvironment) {
  EXPECT_EQ(Parse({}), -1);
  const HostSettings& s = Settings();
  EXPECT_EQ(s.com1, "/dev/ttyS0");
  EXPECT_EQ(s.com2, "/dev/ttyS1");
  EXPECT_EQ(s.sound, "bell");
  EXPECT_EQ(s.printer, "lp");
  EXPECT_TRUE(s.drives.empty());
  EXPECT_FALSE(s.fast_link);
  EXPECT_EQ(out + err, "");
}

TEST_F(Options, EnvironmentAndOptionsWin) {
  setenv("KB300_COM1", "/dev/ttyUSB0", 1);
  setenv("KB300_COM2", "/dev/ttyUSB1", 1);
  setenv("KB300_SOUND", "none", 1);
  setenv("KB300_PRINTER", "/tmp/report.txt", 1);
  setenv("KB300_DRIVES", "A=/mnt/a;d=/home/x", 1);
  setenv("KB300_FAST_LINK", "1", 1);
  ASSERT_EQ(Parse({}), -1);
  EXPECT_EQ(Settings().com1, "/dev/ttyUSB0");
  EXPECT_EQ(Settings().com2, "/dev/ttyUSB1");
  EXPECT_EQ(Settings().sound, "none");
  EXPECT_EQ(Settings().printer, "/tmp/report.txt");
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'A', "/mnt/a"}, {'D', "/home/x"}}));
  EXPECT_TRUE(Settings().fast_link);

  // The variables set above are still in place, so this shows that an option beats its variable.
  ASSERT_EQ(Parse({"--com1", "/dev/pts/7", "--com2=/dev/pts/8", "--sound", "pcspkr",
                   "--printer=lp", "--drive", "D=/srv/d"}),
            -1);
  EXPECT_EQ(Settings().com1, "/dev/pts/7");
  EXPECT_EQ(Settings().com2, "/dev/pts/8");
  EXPECT_EQ(Settings().sound, "pcspkr");
  EXPECT_EQ(Settings().printer, "lp");
  // A drive given as an option replaces that letter only.
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'A', "/mnt/a"}, {'D', "/srv/d"}}));

  // The option wins over a variable of 0. The next parse has no option and ends with false, so the
  // true left by the previous call does not survive.
  setenv("KB300_FAST_LINK", "0", 1);
  ASSERT_EQ(Parse({"--fast-link"}), -1);
  EXPECT_TRUE(Settings().fast_link);
  ASSERT_EQ(Parse({}), -1);
  EXPECT_FALSE(Settings().fast_link);
}

TEST_F(Options, DriveForms) {
  // Only the first equals sign separates letter from path, so c=/x=y maps C to /x=y. Letters are
  // stored in upper case, which makes the later A replace the earlier a.
  ASSERT_EQ(Parse({"--drive", "a=/mnt/floppy", "--drive=B=/mnt/b", "--drive", "c=/x=y",
                   "--drive", "A=/mnt/other"}),
            -1);
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{
                                   {'A', "/mnt/other"}, {'B', "/mnt/b"}, {'C', "/x=y"}}));
  // Empty entries between semicolons are skipped. A, B and C from the parse above are gone, as the
  // drive map is built anew each time.
  setenv("KB300_DRIVES", ";E=/e;;", 1);
  ASSERT_EQ(Parse({}), -1);
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'E', "/e"}}));
}

TEST_F(Options, PlainArgumentsAreIgnored) {
  // Options are still recognised after a plain argument, but the bare -- ends them, so --bogus
  // passes as plain text.
  ASSERT_EQ(Parse({"file.rpd", "--sound", "none", "x", "--", "--bogus"}), -1);
  EXPECT_EQ(Settings().sound, "none");
  EXPECT_EQ(err, "");
}

TEST_F(Options, UsageErrorsExitWithStatusTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},        {"-x"},          {"--com1"},           {"--com1="},
      {"--sound", "loud"}, {"--sound"},    {"--drive", "X"},     {"--drive", "1=/x"},
      {"--drive", "=/x"}, {"--drive", "A="}, {"--fast-link=1"},  {"--help=yes"},
      {"--printer"},      {"--version=2"},
  };
  for (const auto& args : bad) {
    Settings() = HostSettings{};
    EXPECT_EQ(Parse(args), 2) << args[0];
    EXPECT_NE(err.find("usage: kb300prog"), std::string::npos) << args[0];
    EXPECT_EQ(out, "") << args[0];
  }
}

TEST_F(Options, BadEnvironmentValuesAreUsageErrors) {
  const std::pair<const char*, const char*> bad[] = {
      {"KB300_SOUND", "loud"}, {"KB300_DRIVES", "A"}, {"KB300_DRIVES", "A=/a;7=/b"},
      {"KB300_FAST_LINK", "maybe"}};
  for (auto [name, value] : bad) {
    setenv(name, value, 1);
    EXPECT_EQ(Parse({}), 2) << name << "=" << value;
    EXPECT_NE(err.find(name), std::string::npos) << err;
    // Cleared at once so that the next pair is judged alone; otherwise the bad sound value would
    // make the later cases fail by itself.
    unsetenv(name);
  }
}

TEST_F(Options, HelpListsEveryOptionWithItsVariable) {
  EXPECT_EQ(Parse({"--help"}), 0);
  for (const char* text : {"--com1", "--com2", "--sound", "--printer", "--drive", "--fast-link",
                           "--help", "--version"}) {
    EXPECT_NE(out.find(text), std::string::npos) << text;
  }
  for (const char* n : kEnvNames) EXPECT_NE(out.find(n), std::string::npos) << n;
  EXPECT_EQ(err, "");
}

TEST_F(Options, Version) {
  EXPECT_EQ(Parse({"--version"}), 0);
  EXPECT_EQ(out, "kb300prog 1.31\n");
}

}  // namespace
}  // namespace kb::platform
