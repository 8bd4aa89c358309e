#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <string_view>

#include "platform/cp437.h"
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

constexpr int kScreenBytes = kCols * kRows * 2;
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

// The cursor to the top-left corner and the screen erased.
std::string ClearScreen() {
  if (const char* clear = Capability("clear")) return ExpandCapability(clear);
  return ExpandCapability(tiparm(Capability("cup"), 0, 0)) + ExpandCapability(Capability("ed"));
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

// PC colour number (0-7) to the terminal's colour of the same name.
constexpr std::array<short, 8> kAnsi{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Brightness order of the eight backgrounds, for monochrome terminals.
constexpr std::array<int, 8> kLuminance{0, 1, 4, 5, 2, 3, 6, 7};

enum class Colours { Mono, Eight, Sixteen };

struct RawKey {
  bool is_code;  // a function key code (KEY_*), else a character
  wint_t value;
};

}  // namespace

struct TerminalConsole::Impl {
  SCREEN* screen = nullptr;
  int out_fd = -1;
  int in_fd = -1;
  bool own = false;
  bool utf8 = true;
  Colours colours = Colours::Mono;
  const char* cursor_style = nullptr;  // Ss, DECSCUSR
  std::string cursor_reset;            // Se
  std::string clear_screen;            // sgr0 and clear: home, then erase
  bool alternate = false;              // the description has an alternate screen
  std::FILE* out = nullptr;
  std::map<int, int> extra_keys;       // ncurses code -> BIOS code

  // What the terminal shows, and what the program asked for.
  std::array<std::uint8_t, kScreenBytes> shown{};
  bool shown_valid = false;
  ScreenImage wanted{};
  bool have_wanted = false;
  int shown_x = -1, shown_y = -1;
  int shown_visibility = -1;  // curs_set level last set
  int shown_style = -1;       // DECSCUSR value last sent

  int rows = 0, cols = 0, ox = 0, oy = 0;
  bool small = false;
  bool notice_shown = false;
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
  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr);
  void show_cursor(int shape);
  void set_visibility(int level);
  void write_out(const std::string& bytes);
  void set_up_keys();
  void set_up_colours();
  [[noreturn]] void terminal_gone();
};

TerminalConsole::TerminalConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalConsole::~TerminalConsole() {
  restore();
  if (impl_->screen != nullptr) delscreen(impl_->screen);
}

std::unique_ptr<TerminalConsole> TerminalConsole::Open(const TerminalSetup& setup,
                                                       std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->out = setup.out;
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

  termios shell_modes{};
  tcgetattr(impl->in_fd, &shell_modes);
  impl->screen = newterm(term.c_str(), setup.out, setup.in);
  if (impl->screen == nullptr) {
    *error = "cannot start terminal type '" + term + "'";
    return nullptr;
  }
  impl->select();
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // draw every frame completely
  set_escdelay(kEscDelayMs);
  impl->set_up_colours();
  impl->set_up_keys();

  impl->cursor_style = Capability("Ss");
  if (impl->cursor_style != nullptr) {
    const char* se = Capability("Se");
    impl->cursor_reset =
        se != nullptr ? ExpandCapability(se) : ExpandCapability(tiparm(impl->cursor_style, 0));
  }
  impl->alternate = Capability("rmcup") != nullptr;
  impl->clear_screen = ExpandCapability(Capability("sgr0")) + ClearScreen();
  impl->take_geometry();

  if (impl->own) {
    std::string bytes = impl->cursor_reset + ExpandCapability(Capability("cnorm")) +
                        ExpandCapability(Capability("rmkx")) + impl->clear_screen +
                        ExpandCapability(Capability("rmcup"));
    ArmTerminalRestore(impl->out_fd, bytes, impl->in_fd, shell_modes);
  }
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(std::move(impl)));
}

// The pair of an attribute's colours: 16 x background + foreground with 16
// colours, 8 x background + foreground with 8 (bright foregrounds in bold).
// Pair 0 is the terminal's own colours, what ncurses leaves the terminal in
// after each update and what the size notice is written in; black on black
// is drawn as blanks in pair 7 (gray on black) instead.
void TerminalConsole::Impl::set_up_colours() {
  colours = Colours::Mono;
  if (!has_colors() || start_color() != OK) return;
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    colours = Colours::Sixteen;
    for (int pair = 1; pair < 128; ++pair) {
      int fg = pair & 15, bg = pair >> 4;
      init_extended_pair(pair, kAnsi[fg & 7] + (fg & 8), kAnsi[bg]);
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours = Colours::Eight;
    for (int pair = 1; pair < 64; ++pair)
      init_extended_pair(pair, kAnsi[pair & 7], kAnsi[pair >> 3]);
  }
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

void TerminalConsole::Impl::take_geometry() {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  rows = LINES;
  cols = COLS;
  small = rows < kRows || cols < kCols;
  ox = small ? 0 : (cols - kCols) / 2;
  oy = small ? 0 : (rows - kRows) / 2;
}

void TerminalConsole::Impl::check_resize() {
  bool signalled = own && TakeResize();
  if (!signalled && !resize_due) return;
  resize_due = false;
  take_geometry();
  // The terminal may have moved or reflowed what it showed: paint it anew.
  wclear(stdscr);
  shown_valid = false;
  shown_x = shown_y = -1;
  notice_shown = false;
  if (small) {
    draw_notice();
  } else if (have_wanted) {
    draw_changes();
  }
}

void TerminalConsole::Impl::draw_notice() {
  std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  const std::string lines[] = {
      "This program needs a terminal of at least 80 x 25;",
      "this one is " + have + ".",
      "Make the window larger to carry on,",
      "or press q to leave.",
  };
  werase(stdscr);
  for (int i = 0; i < 4 && i < rows; ++i) mvwaddnstr(stdscr, i, 0, lines[i].c_str(), cols);
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  set_visibility(0);
  notice_shown = true;
}

void TerminalConsole::Impl::put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
  int pair = 0;
  bool blank = false;
  switch (colours) {
    case Colours::Sixteen:
      pair = bg * 16 + fg;
      break;
    case Colours::Eight:
      pair = bg * 8 + (fg & 7);
      if (fg & 8) a |= pair == 0 ? A_DIM : A_BOLD;  // dark gray on black: dim gray
      break;
    case Colours::Mono:
      if (kLuminance[bg] >= 4) a |= A_REVERSE;
      if (fg & 8) a |= A_BOLD;
      if (fg == 1 && bg == 0) a |= A_UNDERLINE;  // the monochrome adapter's underline
      break;
  }
  if (colours != Colours::Mono && pair == 0) {
    pair = 7;
    blank = (fg & 8) == 0;
  }
  if (blank) ch = ' ';
  wchar_t text[2] = {
      static_cast<wchar_t>(utf8 ? Cp437ToUnicode(ch) : static_cast<char32_t>(Cp437ToAscii(ch))), 0};
  cchar_t cell;
  setcchar(&cell, text, a, 0, &pair);
  mvwadd_wch(stdscr, oy + y, ox + x, &cell);
}

void TerminalConsole::Impl::draw_changes() {
  const auto& cells = wanted.cells;
  bool changed = false;
  for (int i = 0; i < kScreenBytes; i += 2) {
    if (shown_valid && shown[i] == cells[i] && shown[i + 1] == cells[i + 1]) continue;
    int cell = i / 2;
    put_cell(cell % kCols, cell / kCols, cells[i], cells[i + 1]);
    changed = true;
  }
  shown = cells;
  shown_valid = true;
  int x = std::clamp(wanted.cur_x, 1, kCols) - 1;
  int y = std::clamp(wanted.cur_y, 1, kRows) - 1;
  // A cursor that goes is hidden before the drawing, one that comes shown
  // after it, so that it never shows on its way.
  if (wanted.cur_shape == 0) set_visibility(0);
  if (changed || x != shown_x || y != shown_y) {
    wmove(stdscr, oy + y, ox + x);
    wnoutrefresh(stdscr);
    doupdate();
    shown_x = x;
    shown_y = y;
  }
  show_cursor(wanted.cur_shape);
}

void TerminalConsole::Impl::set_visibility(int level) {
  if (level == shown_visibility) return;
  // Straight from hidden to very visible may leave some terminals' cursor
  // hidden; the normal cursor in between shows it.
  if (shown_visibility <= 0 && level == 2) curs_set(1);
  curs_set(level);
  shown_visibility = level;
}

void TerminalConsole::Impl::show_cursor(int shape) {
  if (shape == 0) {
    set_visibility(0);
    return;
  }
  bool normal = shape == kNormalCursorShape;
  bool big = !normal && shape >= 10;  // 14: the text fields' block
  if (cursor_style == nullptr) {
    set_visibility(big ? 2 : 1);
    return;
  }
  set_visibility(1);
  // DECSCUSR: 1 blinking block, 3 blinking underline, 5 blinking bar; the
  // normal cursor is the terminal's own (its reset, style 0 here).
  int style = normal ? 0 : big ? 1 : (shape == 1 ? 5 : 3);
  if (style != shown_style) {
    write_out(normal ? cursor_reset : ExpandCapability(tiparm(cursor_style, style)));
    shown_style = style;
  }
}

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
  int r = wget_wch(stdscr, &value);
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
// left: q as the program is left, Ctrl+C as by an interrupt.
void TerminalConsole::Impl::notice_key(int code) {
  if (code == CharKey('q') || code == CharKey('Q')) ExitProgram(0);
  if (code == kCtrlC) ExitProgram(kInterruptStatus);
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
  // Leaving ends on a cleared screen with the cursor at its top-left. The
  // alternate screen is cleared before the shell's screen comes back; a
  // terminal without one is cleared after endwin, which puts the cursor on
  // the last line.
  if (!t.gone) t.write_out(t.cursor_reset + (t.alternate ? t.clear_screen : ""));
  curs_set(1);
  endwin();
  if (!t.gone && !t.alternate) {
    std::fflush(t.out);
    t.write_out(t.clear_screen);
  }
}

void TerminalConsole::bell() {
  impl_->select();
  beep();
}

void TerminalConsole::note_resize() { impl_->resize_due = true; }

}  // namespace kb::platform
