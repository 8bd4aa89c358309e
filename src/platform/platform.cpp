/*
 * Routes screen, keyboard, time, sound and program exit to the installed Services, which must be
 * in place before a call that uses them. Keys pass from the console through one shared KeyQueue,
 * which holds a key seen by KeyWaiting or the second half of one split by ReadChar. Both ways of
 * ending the program run the exit hooks first.
 */
#include "platform/platform.h"

#include "platform/signals.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace kb::platform {
namespace {

constexpr int kInsKey = 0x5200;

Services& services() {
  static Services s;
  return s;
}

struct KeyQueue {
  std::optional<int> peeked;    // a key taken from the console but not yet read
  std::optional<int> scan_due;  // second half of a key ReadChar has half read
  bool insert_on = false;
};

KeyQueue& queue() {
  static KeyQueue q;
  return q;
}

std::vector<void (*)()>& exit_hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// Takes a key from the console; the insert state flips as the Ins key passes.
std::optional<int> take_key(int timeout_ms) {
  int code = services().console->wait_key(timeout_ms);
  if (code < 0) return std::nullopt;
  // Flips when the key leaves the console, so a key peeked by KeyWaiting has already counted and
  // is not counted again when read.
  if (code == kInsKey) queue().insert_on = !queue().insert_on;
  return code;
}

int next_key() {
  KeyQueue& q = queue();
  if (q.peeked) return *std::exchange(q.peeked, std::nullopt);
  for (;;) {
    if (auto k = take_key(-1)) return *k;
  }
}

}  // namespace

ScreenImage& Video() {
  static ScreenImage screen;
  return screen;
}

void Install(Services s) {
  services() = std::move(s);
  // Drops any key half read or peeked from the previous console.
  ResetKeyboard();
}

Services& Installed() { return services(); }

void Present() { services().console->present(Video()); }

int ReadKey() {
  Present();
  // Only the scan code is left of a key ReadChar has split, so it goes back to the high byte: 0x3B
  // becomes 0x3B00.
  if (auto scan = std::exchange(queue().scan_due, std::nullopt)) return *scan << 8;
  return next_key();
}

bool KeyWaiting() {
  Present();
  KeyQueue& q = queue();
  if (q.scan_due || q.peeked) return true;
  q.peeked = take_key(0);
  return q.peeked.has_value();
}

int ReadChar() {
  Present();
  if (auto scan = std::exchange(queue().scan_due, std::nullopt)) return *scan;
  int code = next_key();
  int ch = code & 0xFF;
  // Code 0x3B00 returns 0 now and leaves 0x3B for the next read; 0x1E61 returns 0x61 and leaves
  // nothing.
  if (ch == 0) queue().scan_due = (code >> 8) & 0xFF;
  return ch;
}

bool InsertOn() { return queue().insert_on; }

void ResetKeyboard() { queue() = KeyQueue{}; }

void DelayMs(int ms) {
  Present();
  services().clock->sleep_ms(ms);
}

std::int64_t NowMs() { return services().clock->now_ms(); }

Date Today() { return services().clock->today(); }

void Tone(int hz, int ms) {
  Present();
  services().speaker->tone(hz, ms);
}

void AddExitHook(void (*hook)()) { exit_hooks().push_back(hook); }

void RunExitHooks() {
  auto& hooks = exit_hooks();
  while (!hooks.empty()) {
    auto hook = hooks.back();
    // Removed before it runs, so a hook that itself leads back here, by a wait that ends on a
    // signal for instance, is not run twice.
    hooks.pop_back();
    hook();
  }
}

void EndIfSignalled() {
  int sig = PendingTermination();
  if (sig == 0 || !services().end_on_signal) return;
  BlockEndingSignals();
  RunExitHooks();
  if (services().console) services().console->restore();
  DieBySignal(sig);
}

void ExitProgram(int status) {
  RunExitHooks();
  if (services().exit) services().exit(status);
  // Reached when no exit function is set or the one set returns, which keeps the [[noreturn]]
  // promise.
  std::exit(status);
}

}  // namespace kb::platform
