// A temporary directory tree for the drive tests, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kb::test {

// Makes a uniquely named directory under the system's temporary directory and deletes it with its
// contents when the object goes. Dir and File take paths relative to that root, create the missing
// parent directories and return the full path, while Read takes its path as it stands.
class TempTree {
 public:
  TempTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kbfiles-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
  }
  ~TempTree() {
    std::error_code ec;
    // The owner's permissions go back on the root first, since remove_all could not list or delete
    // the contents after a test took them away. With ec, file system errors do not leave the
    // destructor as exceptions.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  std::filesystem::path operator/(const std::string& rel) const { return root_ / rel; }
  const std::filesystem::path& root() const { return root_; }

  std::filesystem::path Dir(const std::string& rel) const {
    std::filesystem::create_directories(root_ / rel);
    return root_ / rel;
  }
  std::filesystem::path File(const std::string& rel, const std::string& bytes = "") const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
    return root_ / rel;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path root_;
};

}  // namespace kb::test
