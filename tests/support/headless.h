// Headless doubles of the platform services, for tests: a screen without a
// terminal, a scripted keyboard, a virtual clock that never sleeps, a
// recording speaker and an exit that ends a test by throwing.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platform.h"

namespace kb::platform {

// Thrown by the headless exit service; carries the exit status.
struct ProgramExit {
  int status;
};

// Thrown when a test's key script runs out while the program waits for a key.
struct KeysExhausted {};

class VirtualClock : public Clock {
 public:
  void sleep_ms(int ms) override { now_ += ms > 0 ? ms : 0; }
  std::int64_t now_ms() override { return now_; }
  Date today() override { return date; }
  void advance_to(std::int64_t t) {
    if (t > now_) now_ = t;
  }
  Date date{1998, 10, 1};

 private:
  std::int64_t now_ = 0;
};

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(VirtualClock& clock) : clock_(clock) {}
  void present(const ScreenImage& screen) override {
    last = screen;
    ++presents;
  }
  int wait_key(int timeout_ms) override;
  void restore() override { restored = true; }

  // Queues a key that becomes available at virtual time at_ms.
  void push(int code, std::int64_t at_ms = 0) { keys.push_back({code, at_ms}); }

  struct Key {
    int code;
    std::int64_t at_ms;
  };
  std::deque<Key> keys;
  ScreenImage last{};
  int presents = 0;
  bool restored = false;

 private:
  VirtualClock& clock_;
};

class RecordingSpeaker : public Speaker {
 public:
  explicit RecordingSpeaker(VirtualClock& clock) : clock_(clock) {}
  void tone(int hz, int ms) override {
    tones.push_back({hz, ms});
    clock_.sleep_ms(ms);
  }
  struct Sound {
    int hz;
    int ms;
    bool operator==(const Sound&) const = default;
  };
  std::vector<Sound> tones;

 private:
  VirtualClock& clock_;
};

// The headless platform of one test; installing it replaces the services.
struct Headless {
  VirtualClock* clock;
  HeadlessConsole* console;
  RecordingSpeaker* speaker;
};
Headless InstallHeadless();

}  // namespace kb::platform
