/*
 * Puts the radio model behind the serial port interface and moves time on by hand. A sent byte
 * goes to the model with the current time, the model queues its answers with the times they are
 * complete, and wait() advances the clock and hands over what is due. The receive handler is
 * called only from within wait().
 */
#include "sim/simulated_serial.h"

#include <algorithm>
#include <memory>

namespace kb::sim {

platform::OpenError SimulatedSerial::open(const std::string& device,
                                          const platform::LineFormat& line_format,
                                          platform::ReceiveHandler on_byte) {
  close();
  if (open_error.failed()) return open_error;
  path = device;
  format = line_format;
  is_open = true;
  ++opens;
  on_byte_ = on_byte;
  discard_input();
  return {};
}

void SimulatedSerial::close() {
  is_open = false;
  on_byte_ = nullptr;
}

bool SimulatedSerial::disconnected() {
  // The hang-up is held back until the queue is empty, since wait() returns at once when
  // disconnected and would never deliver the last bytes.
  return is_open && connected && radio.hung_up && radio.line.empty();
}

void SimulatedSerial::discard_input() { RadioTake(radio, now_us()); }

void SimulatedSerial::send(std::uint8_t byte) {
  if (!is_open) return;
  std::int64_t now = now_us();
  sent.push_back({now, byte});
  if (meddle) meddle(byte);
  if (connected) RadioHear(radio, byte, now);
}

void SimulatedSerial::wait(std::int64_t until_us, bool wake_on_input) {
  std::int64_t now = now_us();
  if (until_us <= now || disconnected()) return;
  if (wake_on_input && is_open) {
    auto next = RadioNextByteAt(radio);
    // A byte already due gives a time before now; max() then delivers it without moving the clock.
    // A wake by a byte does not add late_us.
    if (next && DeliveredAt(*next) <= until_us) {
      Advance(std::max(DeliveredAt(*next), now));
      Deliver(now_us_);
      return;
    }
  }
  Advance(until_us + late_us);
  Deliver(now_us_);
}

// The clock counts whole milliseconds, so the larger value keeps the line's finer part: at 5 ms a
// line time of 5300 stays, at 6 ms it becomes 6000.
std::int64_t SimulatedSerial::now_us() {
  // The clock also moves on for tones and keys; the line follows it.
  now_us_ = std::max(now_us_, clock_.now_ms() * 1000);
  return now_us_;
}

std::int64_t SimulatedSerial::DeliveredAt(std::int64_t complete_us) const {
  // With a latency of 16000, a byte complete at 5000 arrives at 16000, and one complete at exactly
  // 16000 arrives at 32000. Deliver() must agree: at 16000 it takes bytes up to 15999.
  return latency_us > 0 ? (complete_us / latency_us + 1) * latency_us : complete_us;
}

void SimulatedSerial::Deliver(std::int64_t upto_us) {
  // The bytes complete before the last tick, with a latency timer.
  if (latency_us > 0) upto_us = upto_us / latency_us * latency_us - 1;
  for (std::uint8_t b : RadioTake(radio, upto_us)) {
    // Bytes due while the port is closed are taken from the queue and lost.
    if (is_open && on_byte_) on_byte_(b);
  }
}

// Only whole milliseconds are slept: from 5 ms to 7300 us the clock sleeps 2 ms, and the other 300
// us exist only in now_us_.
void SimulatedSerial::Advance(std::int64_t to_us) {
  now_us_ = std::max(now_us_, to_us);
  std::int64_t behind_ms = now_us_ / 1000 - clock_.now_ms();
  if (behind_ms > 0) clock_.sleep_ms(static_cast<int>(behind_ms));
}

SimulatedSerial& InstallSimulatedSerial(platform::Clock& clock) {
  auto line = std::make_unique<SimulatedSerial>(clock);
  SimulatedSerial& ref = *line;
  platform::InstallSerial(std::move(line));
  return ref;
}

}  // namespace kb::sim
