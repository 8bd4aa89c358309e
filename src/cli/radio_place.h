// Where and in which round a radio was worked on, as its JSON line and its
// log row name it beside its outcome.
#pragma once

#include <string>

namespace kb::cli {

struct RadioPlace {
  std::string port;     // the device
  std::string by_path;  // its name under /dev/serial/by-path/, "" where it has none
  int round = 1;        // the round of --repeat, from 1
  std::string file;     // the programming file read or written
};

// The place of a radio on device: its by-path name looked up.
RadioPlace RadioPlaceOf(const std::string& device, int round, const std::string& file);

}  // namespace kb::cli
