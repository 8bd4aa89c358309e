// A stand-in for the lp command, first on PATH while it lives: a shell
// script in a temporary directory of its own that records its arguments,
// then runs the commands a test gives it ($OUT is that directory).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kb::test {

class FakeLp {
 public:
  // The commands after the arguments are recorded; the default takes the
  // job into $OUT/input and ends with status 0. installed false: no lp at all
  // on PATH, only the empty directory.
  explicit FakeLp(const std::string& body = kTakeInput, bool installed = true);
  ~FakeLp();
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;

  static constexpr const char* kTakeInput = "cat > \"$OUT/input\"";

  bool Ran() const;                      // its arguments were recorded
  std::vector<std::string> Args() const;  // one per line, without the name
  std::string Input() const;             // what it took, "" without a file
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string old_path_;
  bool had_path_ = false;
};

// The process has ended (gone, or a zombie), waited for up to two seconds.
bool ProcessGone(int pid);

// The bytes of a file, "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// A temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace kb::test
