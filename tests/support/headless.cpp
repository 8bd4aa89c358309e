#include "support/headless.h"

namespace kb::platform {

int HeadlessConsole::wait_key(int timeout_ms) {
  EndIfSignalled();  // as every wait of the real services does
  if (keys.empty()) {
    if (timeout_ms < 0) throw KeysExhausted{};
    clock_.sleep_ms(timeout_ms);
    return -1;
  }
  Key next = keys.front();
  if (next.at_ms > clock_.now_ms()) {
    // A blocking wait lasts until the key comes; a bounded one may end first.
    if (timeout_ms >= 0 && next.at_ms > clock_.now_ms() + timeout_ms) {
      clock_.sleep_ms(timeout_ms);
      return -1;
    }
    clock_.advance_to(next.at_ms);
  }
  keys.pop_front();
  return next.code;
}

Headless InstallHeadless() {
  auto clock = std::make_unique<VirtualClock>();
  auto console = std::make_unique<HeadlessConsole>(*clock);
  auto speaker = std::make_unique<RecordingSpeaker>(*clock);
  Headless h{clock.get(), console.get(), speaker.get()};
  Services s;
  s.clock = std::move(clock);
  s.console = std::move(console);
  s.speaker = std::move(speaker);
  s.exit = [](int status) { throw ProgramExit{status}; };
  Install(std::move(s));
  Video() = ScreenImage{};
  return h;
}

}  // namespace kb::platform
