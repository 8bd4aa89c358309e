// The input half of the console: keys from ncurses and the escape
// sequences it does not know turned into BIOS key codes, the wait for them,
// and the end of a terminal that has gone.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/keycodes.h"
#include "platform/signals.h"
#include "platform/terminal_parts.h"
#include "platform/terminfo.h"
#include "platform/wait_clock.h"

namespace kb::platform {
namespace {

// Key codes handed to define_key for sequences the description lacks; above
// the codes ncurses gives its own keys and extended capabilities.
constexpr int kPrivateKeyBase = 0x6000;
constexpr int kGoneStatus = 128 + SIGHUP;
// How long Esc waits for the key it may belong to, and each character of a
// control sequence for the next.
constexpr int kEscDelayMs = 25;
constexpr int kInterruptStatus = 128 + SIGINT;
constexpr int kCtrlC = 0x2E03;

}  // namespace

// Keys are read through a pad that never waits: the console waits itself.
void TerminalConsole::Impl::set_up_input() {
  input = newpad(1, 1);
  intrflush(input, FALSE);
  keypad(input, TRUE);
  nodelay(input, TRUE);
  set_escdelay(kEscDelayMs);
  set_up_keys();
}

void TerminalConsole::Impl::set_up_keys() {
  for (std::string_view name : ExtendedKeyNames()) {
    const char* seq = TerminfoString(std::string(name).c_str());
    if (seq == nullptr) continue;
    int code = key_defined(seq);
    if (code > 0) extra_keys[code] = DecodeKeyName(name);
  }
  int next = kPrivateKeyBase;
  for (std::string_view bytes : FallbackSequences()) {
    std::string seq(bytes);
    if (key_defined(seq.c_str()) != 0) continue;  // known, or in the way of a known one
    if (define_key(seq.c_str(), next) == OK) extra_keys[next] = DecodeSequence(seq);
    ++next;
  }
}

bool TerminalConsole::Impl::read_key(RawKey& k) {
  if (!pending.empty()) {
    k = pending.front();
    pending.pop_front();
    return true;
  }
  wint_t value = 0;
  int r = wget_wch(input, &value);
  if (r == ERR) return false;
  k = RawKey{r == KEY_CODE_YES, value};
  return true;
}

int TerminalConsole::Impl::decode(const RawKey& k) {
  if (k.is_code) {
    auto it = extra_keys.find(static_cast<int>(k.value));
    if (it != extra_keys.end()) return it->second;
    return DecodeCursesKey(static_cast<int>(k.value));
  }
  char32_t ch = static_cast<char32_t>(k.value);
  if (ch == 27) return decode_escape();
  // The meta bit, where characters are single bytes.
  if (!utf8 && ch >= 0x80 && ch <= 0xFF) {
    if (int alt = DecodeAltChar(ch & 0x7F)) return alt;
  }
  return DecodeChar(ch);
}

// An Esc that ncurses has not made a key of: Alt with the next character, or
// a control sequence that the description does not list, read to its end.
int TerminalConsole::Impl::decode_escape() {
  std::u32string after;
  bool ended = false;
  for (;;) {
    if (auto key = DecodeEscape(after, ended)) {
      for (std::size_t i = after.size(); i > key->length; --i)
        pending.push_front(RawKey{false, static_cast<wint_t>(after[i - 1])});
      return key->code;
    }
    RawKey next;
    if (!sequence_input(!after.empty(), next)) {
      ended = true;
    } else if (next.is_code) {
      pending.push_front(next);  // a key of its own: what came before it ends here
      ended = true;
    } else {
      after.push_back(static_cast<char32_t>(next.value));
    }
  }
}

// The next input after an Esc. ncurses has already waited the Esc delay for
// the first; each further character of a sequence gets the same time.
bool TerminalConsole::Impl::sequence_input(bool begun, RawKey& k) {
  if (read_key(k)) return true;
  if (!begun) return false;
  pollfd p{in_fd, POLLIN, 0};
  return poll(&p, 1, kEscDelayMs) > 0 && (p.revents & POLLIN) && read_key(k);
}

// While the size notice is shown the program cannot be used, but it can be
// left: q as the program is left, once y confirms it when work would be
// lost; Ctrl+C as by an interrupt.
void TerminalConsole::Impl::notice_key(int code) {
  if (code == kCtrlC) ExitProgram(kInterruptStatus);
  if (code == 0) return;
  if (asking_to_leave) {
    if (code == CharKey('y') || code == CharKey('Y')) ExitProgram(0);
    asking_to_leave = false;
    draw_notice();
    return;
  }
  if (code != CharKey('q') && code != CharKey('Q')) return;
  const auto& unsaved_work = Installed().unsaved_work;
  if (!unsaved_work || !unsaved_work()) ExitProgram(0);
  asking_to_leave = true;
  draw_notice();
}

bool TerminalConsole::Impl::wait_input(int timeout_ms) {
  pollfd fds[2] = {{in_fd, POLLIN, 0}, {own ? WakeFd() : -1, POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n <= 0) return true;  // time out, or a signal: the caller looks again
  short ev = fds[0].revents;
  if (ev & (POLLHUP | POLLERR | POLLNVAL)) return false;
  if (ev & POLLIN) {
    int waiting = 0;
    // Readable with nothing to read: end of input, the terminal has gone.
    if (ioctl(in_fd, FIONREAD, &waiting) == 0 && waiting == 0) return false;
  }
  return true;
}

void TerminalConsole::Impl::terminal_gone() {
  gone = true;
  ExitProgram(kGoneStatus);
}

int TerminalConsole::wait_key(int timeout_ms) {
  Impl& t = *impl_;
  t.select();
  std::int64_t deadline = timeout_ms < 0 ? -1 : MonotonicMs() + timeout_ms;
  for (;;) {
    // The resize news drains the wake-up descriptor first, so that a signal
    // coming after the test below still wakes the wait.
    t.check_resize();
    EndIfSignalled();
    RawKey k;
    if (t.read_key(k)) {
      if (k.is_code && k.value == KEY_RESIZE) continue;
      int code = t.decode(k);
      if (t.small) {
        t.notice_key(code);
      } else if (code != 0) {
        return code;
      }
      continue;
    }
    int wait = -1;
    if (deadline >= 0) {
      wait = static_cast<int>(std::max<std::int64_t>(0, deadline - MonotonicMs()));
      if (wait == 0) return -1;
    }
    if (!t.wait_input(wait)) {
      EndIfSignalled();
      t.terminal_gone();
    }
  }
}

}  // namespace kb::platform
