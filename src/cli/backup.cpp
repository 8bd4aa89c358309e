/*
 * Saves a radio's memory under a name made from its serial number and the UTC time, or only works
 * out that name. Both entry points build a stem and walk the same numbered names from it; saving
 * lets the creation of the file settle whether a name is free, while naming only looks.
 */
#include "cli/backup.h"

#include <cerrno>

#include "cli/serial_numbers.h"
#include "cli/set_file.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

// Radios saved within the same second; more than this is no longer a fleet.
constexpr int kMostSameNames = 999;

std::string Stem(const std::string& dir, const RadioMemory& memory) {
  std::string serial = SerialOfMemory(memory);
  std::string name = (IsSerialNumber(serial) ? serial : "unknown") + "-" + platform::UtcTimeStamp();
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The stem's n-th name: STEM.RPD, then STEM-2.RPD, ...
std::string NameOf(const std::string& stem, int n) {
  return n > 1 ? stem + '-' + std::to_string(n) + ".RPD" : stem + ".RPD";
}

}  // namespace

Backup SaveBackup(const std::string& dir, const RadioMemory& memory) {
  const std::string bytes = FileBytesOfMemory(memory);
  const std::string stem = Stem(dir, memory);
  Backup out;
  for (int n = 1; n <= kMostSameNames; ++n) {
    out.path = NameOf(stem, n);
    int err = platform::WriteNewFile(out.path, bytes);
    if (err == 0) return out;
    // Only a name already taken moves on to the next number; another error ends the search at once
    // and is reported with its path.
    if (err != EEXIST) {
      out.error = out.path + ": " + platform::ErrorText(err);
      return out;
    }
  }
  out.error = out.path + ": " + platform::ErrorText(EEXIST);
  return out;
}

std::string BackupName(const std::string& dir, const RadioMemory& memory) {
  const std::string stem = Stem(dir, memory);
  // The search stops at the last name even when that is taken.
  int n = 1;
  while (n < kMostSameNames && platform::KindOf(NameOf(stem, n)) != platform::PathKind::Missing) ++n;
  return NameOf(stem, n);
}

}  // namespace kb::cli
