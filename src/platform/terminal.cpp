#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

#include "platform/frame_writer.h"
#include "platform/key_decoder.h"
#include "platform/keycodes.h"
#include "platform/signals.h"
#include "platform/terminfo.h"

#define NCURSES_NOMACROS 1
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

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

std::int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A string capability of the current terminal, or nullptr.
const char* Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

bool Utf8Locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// Characters need a UTF-8 locale; only the character type is taken from the
// user's settings, so numbers and dates stay as the program formats them.
bool SetUpLocale() {
  std::setlocale(LC_CTYPE, "");
  if (Utf8Locale()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && Utf8Locale()) return true;
  return std::setlocale(LC_CTYPE, "C.utf8") != nullptr && Utf8Locale();
}

struct RawKey {
  bool is_code;  // a function key code (KEY_*), else a character
  wint_t value;
};

}  // namespace

// ncurses sets the terminal up, looks its description up and decodes the
// keys; the frames are the writer's, sent by the console itself. ncurses
// never writes to the screen after the set-up: keys are read through a pad,
// which no key read refreshes, nothing is drawn into its windows, and
// leaving restores the terminal without endwin.
struct TerminalConsole::Impl {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;  // the pad that keys are read through
  int out_fd = -1;
  int in_fd = -1;
  bool own = false;
  bool utf8 = true;
  termios shell_modes{};
  std::optional<FrameWriter> writer;
  std::map<int, int> extra_keys;  // ncurses code -> BIOS code

  // What the program asked for.
  ScreenImage wanted{};
  bool have_wanted = false;

  int rows = 0, cols = 0;
  bool small = false;
  bool notice_shown = false;
  bool asking_to_leave = false;  // the notice asks whether to leave unsaved work
  bool resize_due = false;

  std::deque<RawKey> pending;  // read ahead after an Esc
  bool restored = false;
  bool gone = false;

  void select() { set_term(screen); }
  bool read_key(RawKey& k);
  int decode(const RawKey& k);
  int decode_escape();
  bool sequence_input(bool begun, RawKey& k);
  void notice_key(int code);
  bool wait_input(int timeout_ms);
  void check_resize();
  void take_geometry();
  void draw_notice();
  void draw_changes();
  void write_out(const std::string& bytes);
  void set_up_keys();
  [[noreturn]] void terminal_gone();
};

TerminalConsole::TerminalConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalConsole::~TerminalConsole() {
  restore();
  if (impl_->input != nullptr) delwin(impl_->input);
  if (impl_->screen != nullptr) delscreen(impl_->screen);
}

std::unique_ptr<TerminalConsole> TerminalConsole::Open(const TerminalSetup& setup,
                                                       std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->out_fd = fileno(setup.out);
  impl->in_fd = fileno(setup.in);
  impl->own = setup.own_terminal;
  impl->utf8 = SetUpLocale();

  if (!isatty(impl->in_fd) || !isatty(impl->out_fd)) {
    *error = "standard input and output must be a terminal";
    return nullptr;
  }
  std::string term = setup.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env != nullptr ? env : "";
  }
  if (term.empty()) {
    *error = "TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  if (!ProbeTerminal(term, impl->out_fd, error)) return nullptr;

  tcgetattr(impl->in_fd, &impl->shell_modes);
  impl->screen = newterm(term.c_str(), setup.out, setup.in);
  if (impl->screen == nullptr) {
    *error = "cannot start terminal type '" + term + "'";
    return nullptr;
  }
  impl->select();
  raw();
  noecho();
  nonl();
  impl->input = newpad(1, 1);
  intrflush(impl->input, FALSE);
  keypad(impl->input, TRUE);
  nodelay(impl->input, TRUE);
  set_escdelay(kEscDelayMs);
  impl->set_up_keys();
  // What ncurses sent to set the terminal up goes out now, before the
  // first frame; nothing of its own follows.
  delay_output(0);

  impl->writer.emplace(CurrentTerminalCaps(), impl->utf8);
  impl->take_geometry();
  if (impl->own) {
    ArmTerminalRestore(impl->out_fd, impl->writer->leave(), impl->in_fd, impl->shell_modes);
  }
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(std::move(impl)));
}

void TerminalConsole::Impl::set_up_keys() {
  for (std::string_view name : ExtendedKeyNames()) {
    const char* seq = Capability(std::string(name).c_str());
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

// The window's size, or the description's where the terminal cannot say.
void TerminalConsole::Impl::take_geometry() {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else if (rows == 0) {
    rows = LINES;
    cols = COLS;
  }
  small = rows < kRows || cols < kCols;
  writer->set_size(cols, rows);
}

void TerminalConsole::Impl::check_resize() {
  bool signalled = own && TakeResize();
  if (!signalled && !resize_due) return;
  resize_due = false;
  // The terminal may have moved or reflowed what it showed: the writer
  // paints it anew.
  take_geometry();
  notice_shown = false;
  if (!small) asking_to_leave = false;
  if (small) {
    draw_notice();
  } else if (have_wanted) {
    draw_changes();
  }
}

void TerminalConsole::Impl::draw_notice() {
  std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  if (asking_to_leave) {
    write_out(writer->notice({
        "The programming set has changes that are not saved.",
        "Press y to leave without saving them,",
        "or any other key to go back.",
    }));
  } else {
    write_out(writer->notice({
        "This program needs a terminal of at least 80 x 25;",
        "this one is " + have + ".",
        "Make the window larger to carry on,",
        "or press q to leave.",
    }));
  }
  notice_shown = true;
}

void TerminalConsole::Impl::draw_changes() { write_out(writer->frame(wanted)); }

void TerminalConsole::Impl::write_out(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(out_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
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

void TerminalConsole::present(const ScreenImage& screen) {
  Impl& t = *impl_;
  t.select();
  t.wanted = screen;
  t.have_wanted = true;
  t.check_resize();
  if (t.small) {
    if (!t.notice_shown) t.draw_notice();
    return;
  }
  t.draw_changes();
}

void TerminalConsole::restore() {
  Impl& t = *impl_;
  if (t.restored || t.screen == nullptr) return;
  t.restored = true;
  t.select();
  if (t.own) DisarmTerminalRestore();
  // Leaving ends on a cleared screen with the cursor at its top-left: the
  // alternate screen is cleared before the shell's screen comes back, a
  // terminal without one is cleared last.
  if (!t.gone) t.write_out(t.writer->leave());
  tcsetattr(t.in_fd, t.gone ? TCSANOW : TCSADRAIN, &t.shell_modes);
}

void TerminalConsole::bell() { impl_->write_out(impl_->writer->bell()); }

void TerminalConsole::note_resize() { impl_->resize_due = true; }

}  // namespace kb::platform
