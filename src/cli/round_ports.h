// The ports of one round of radios, taken before the first radio starts:
// "auto" found, every device and every simulated radio's memory file opened
// and locked, so that a port that cannot be had is told at once and no radio
// is started, rather than after the others have finished. They are held until the round is over, when each
// port's transfer has taken its own over.
#pragma once

#include <string>
#include <vector>

namespace kb::cli {

class RoundPorts {
 public:
  explicit RoundPorts(std::vector<std::string> named);
  ~RoundPorts();
  RoundPorts(const RoundPorts&) = delete;
  RoundPorts& operator=(const RoundPorts&) = delete;

  // The devices to use, "auto" replaced by the port it found.
  const std::vector<std::string>& devices() const { return devices_; }
  // What is wrong with them, a line each; none when the round may start.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> devices_;
  std::vector<std::string> errors_;
};

}  // namespace kb::cli
