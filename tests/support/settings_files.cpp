/*
 * Points two environment variables into a temporary directory for an object's lifetime and puts
 * them back afterwards. The old values are read in the constructor's initialisers, before its body
 * overwrites them. A variable that was unset is kept as nullopt, so that Restore unsets it again.
 */
#include "support/settings_files.h"

#include <cstdlib>

namespace kb::test {
namespace {

// A count and not a flag: with two objects alive, Active stays true when one goes.
int alive = 0;

std::optional<std::string> Variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

SettingsFiles::SettingsFiles()
    : old_config_home_(Variable("XDG_CONFIG_HOME")), old_system_(Variable("KB300_SYSTEM_CONFIG")) {
  setenv("XDG_CONFIG_HOME", (tree_ / "home-config").c_str(), 1);
  setenv("KB300_SYSTEM_CONFIG", SystemPath().c_str(), 1);
  ++alive;
}

SettingsFiles::~SettingsFiles() {
  --alive;
  Restore("XDG_CONFIG_HOME", old_config_home_);
  Restore("KB300_SYSTEM_CONFIG", old_system_);
}

// Names the path alone; the file exists once User has written it.
std::string SettingsFiles::UserPath() const { return (tree_ / "home-config/kb300prog/config").string(); }

std::string SettingsFiles::SystemPath() const { return (tree_ / "etc/kb300prog/config").string(); }

std::string SettingsFiles::User(const std::string& text) const {
  return tree_.File("home-config/kb300prog/config", text).string();
}

std::string SettingsFiles::System(const std::string& text) const {
  return tree_.File("etc/kb300prog/config", text).string();
}

std::string SettingsFiles::Other(const std::string& name, const std::string& text) const {
  return tree_.File(name, text).string();
}

bool SettingsFiles::Active() { return alive > 0; }

}  // namespace kb::test
