// Settings files of a test's own: while one of these lives, XDG_CONFIG_HOME
// and KB300_SYSTEM_CONFIG point into a temporary directory, so that no test
// reads the machine's settings files, and a test writes there the files it
// wants read.
#pragma once

#include <optional>
#include <string>

#include "support/drive_tree.h"

namespace kb::test {

class SettingsFiles {
 public:
  SettingsFiles();
  ~SettingsFiles();  // the variables back as they were
  SettingsFiles(const SettingsFiles&) = delete;
  SettingsFiles& operator=(const SettingsFiles&) = delete;

  // Writes the user's or the system's file; returns its path.
  std::string User(const std::string& text) const;
  std::string System(const std::string& text) const;
  // Writes a file of that name elsewhere in the directory (for --config).
  std::string Other(const std::string& name, const std::string& text) const;
  std::string UserPath() const;
  std::string SystemPath() const;

  // Whether one lives now.
  static bool Active();

 private:
  TempTree tree_;
  std::optional<std::string> old_config_home_, old_system_;
};

}  // namespace kb::test
