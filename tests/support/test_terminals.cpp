/*
 * Compiles terminfo source with tic into a directory named after the process, and puts that
 * directory first in TERMINFO_DIRS until the destructor restores the variable and deletes the
 * directory.
 */
#include "support/test_terminals.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace kb::test {

TestTerminals::TestTerminals(std::string_view source) {
  dir_ = std::filesystem::temp_directory_path() / ("kb-terminfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir_);
  // The unnamed stream closes at the end of this statement, so the source is on disk before tic
  // reads it.
  std::ofstream(dir_ / "src") << source;
  std::string command = "tic -x -o '" + dir_.string() + "' '" + (dir_ / "src").string() + "'";
  ok_ = std::system(command.c_str()) == 0;
  const char* before = std::getenv("TERMINFO_DIRS");
  before_ = before != nullptr ? before : "";
  had_ = before != nullptr;
  setenv("TERMINFO_DIRS", (dir_.string() + ":" + before_).c_str(), 1);
}

TestTerminals::~TestTerminals() {
  if (had_) {
    setenv("TERMINFO_DIRS", before_.c_str(), 1);
  } else {
    unsetenv("TERMINFO_DIRS");
  }
  std::filesystem::remove_all(dir_);
}

}  // namespace kb::test
