// A serial line with an in-process radio on it. Waiting on the line moves
// the clock on to the moment the radio's bytes are complete: a virtual
// clock jumps there, so tests run no real time; the system clock sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sim/radio_model.h"
#include "platform/serial.h"

namespace kb::sim {

class SimulatedSerial final : public platform::SerialPort {
 public:
  explicit SimulatedSerial(platform::Clock& clock) : clock_(clock) {}

  platform::OpenError open(const std::string& path, const platform::LineFormat& format,
                           platform::ReceiveHandler on_byte) override;
  void close() override;
  // A radio that hung up, once its last bytes are through.
  bool disconnected() override;
  void discard_input() override;
  void send(std::uint8_t byte) override;
  void wait(std::int64_t until_us, bool wake_on_input) override;
  std::int64_t now_us() override;

  // The test's side of the line.
  bool connected = false;   // a radio on the cable; without one the line is silent
  RadioModel radio;
  platform::OpenError open_error;  // when set, opening fails with it
  std::int64_t late_us = 0; // every wait ends this much after its deadline, as a woken process does
  // The adaptor's latency timer: the radio's bytes reach the program in
  // bursts, at the first tick of this period after each is complete.
  std::int64_t latency_us = 0;
  // Called with each byte the program sends before the radio hears it, so
  // that a test may change the radio as it goes.
  std::function<void(std::uint8_t byte)> meddle;
  struct Sent {
    std::int64_t at_us;
    std::uint8_t value;
  };
  std::vector<Sent> sent;   // every byte the program sent while the port was open
  std::string path;         // the device last opened
  platform::LineFormat format;
  bool is_open = false;
  int opens = 0;

 private:
  void Deliver(std::int64_t upto_us);
  std::int64_t DeliveredAt(std::int64_t complete_us) const;
  void Advance(std::int64_t to_us);

  platform::Clock& clock_;
  std::int64_t now_us_ = 0;
  platform::ReceiveHandler on_byte_ = nullptr;
};

// Installs a line with no radio connected on the given clock.
SimulatedSerial& InstallSimulatedSerial(platform::Clock& clock);

}  // namespace kb::sim
