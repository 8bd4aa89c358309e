/*
 * Puts a scripted lp in front of the real one by rewriting PATH, and reads back what the script
 * left in its temporary directory. The constructor saves the old PATH and the destructor restores
 * it, so fakes that overlap must end in reverse order. Directory removal ignores errors, as it
 * runs in destructors.
 */
#include "support/fake_lp.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <iterator>
#include <sstream>

namespace kb::test {
namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir(const char* prefix) {
  // mkdtemp overwrites the six X characters in place, so the template has to be a writable string.
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make " + tmpl);
  return tmpl;
}

}  // namespace

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ProcessGone(int pid) {
  for (int i = 0; i < 200; ++i) {
    if (kill(pid, 0) != 0) return true;
    std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    // The command name in stat may itself hold parentheses, so the search is for the last one: in
    // "42 (a) b) Z 1" the state Z stands two characters after it.
    std::size_t paren = stat.rfind(')');
    if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z') return true;
    usleep(10000);
  }
  return false;
}

ScratchDir::ScratchDir() : dir_(MakeTempDir("kbreport")) {}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

FakeLp::FakeLp(const std::string& body, bool installed) : dir_(MakeTempDir("kbfakelp")) {
  fs::create_directory(dir_ / "bin");
  if (installed) {
    std::ofstream script(dir_ / "bin" / "lp");
    script << "#!/bin/sh\n"
           << "OUT='" << dir_.string() << "'\n"
           << "printf '%s\\n' \"$@\" > \"$OUT/args\"\n"
           << body << "\n";
    // Closed before it can be run: this flushes the text, and Linux refuses to execute a file
    // still open for writing.
    script.close();
    fs::permissions(dir_ / "bin" / "lp", fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec);
  }
  if (const char* path = getenv("PATH")) {
    had_path_ = true;
    old_path_ = path;
  }
  std::string path = (dir_ / "bin").string();
  // The old PATH stays behind the fake so that the script's body can find commands such as cat.
  if (installed && had_path_) path += ":" + old_path_;
  setenv("PATH", path.c_str(), 1);
}

FakeLp::~FakeLp() {
  if (had_path_) {
    setenv("PATH", old_path_.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

bool FakeLp::Ran() const { return fs::exists(dir_ / "args"); }

std::vector<std::string> FakeLp::Args() const {
  std::vector<std::string> args;
  std::istringstream in(ReadBytes(dir_ / "args"));
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

std::string FakeLp::Input() const { return ReadBytes(dir_ / "input"); }

}  // namespace kb::test
