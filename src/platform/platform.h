// The operating-system services the program uses. Everything outside
// src/platform/ reaches the machine only through these functions.
//
// The services are chosen once at start-up: the real ones (terminal, clock,
// speaker) or the headless doubles of platform/headless.h for tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kb::platform {

// The text screen's cell memory: 80 x 25 cells of character (code page 437)
// then attribute, 160 bytes per row, and the hardware cursor. This is the only
// truth about the screen; the presenter shows it on the terminal.
constexpr int kCols = 80;
constexpr int kRows = 25;
struct ScreenImage {
  std::array<std::uint8_t, kCols * kRows * 2> cells{};
  int cur_x = 1;  // 1-based column
  int cur_y = 1;  // 1-based row
  std::uint8_t cur_shape = 7;  // value last handed to ytSetCurShape; 0 hides
  // Drawn for a monochrome adapter (display variant "3"): the attributes are
  // shown as one shows them, not as colours.
  bool monochrome = false;
};
// The shape value of the terminal's own normal cursor (the console library's
// "normal cursor" of the plain-style menus), which no BIOS shape stands for.
constexpr std::uint8_t kNormalCursorShape = 0xFF;
ScreenImage& Video();

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Terminal: shows the screen and delivers keys as 16-bit BIOS codes
// (scan code high, character low).
class Console {
 public:
  virtual ~Console() = default;
  // Shows the cells that changed since the last call, and the cursor.
  virtual void present(const ScreenImage& screen) = 0;
  // Waits up to timeout_ms (negative: for ever) for a key; -1 when none came.
  virtual int wait_key(int timeout_ms) = 0;
  // Puts the terminal back as the shell had it. Called once, on the way out.
  virtual void restore() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void sleep_ms(int ms) = 0;
  virtual std::int64_t now_ms() = 0;  // monotonic
  virtual Date today() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds hz for ms milliseconds and returns after it; hz 0 is silence.
  virtual void tone(int hz, int ms) = 0;
};

struct Services {
  std::unique_ptr<Console> console;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Speaker> speaker;
  // Ends the program. The real one restores the terminal and exits the
  // process; the test double throws ProgramExit.
  std::function<void(int status)> exit;
  // True when leaving now would lose work (a set changed since it was last
  // saved or read): the size notice then asks before its q leaves. Unset:
  // nothing to lose.
  std::function<bool()> unsaved_work;
  // An ending signal ends the program at the next wait (the screens). When
  // false the waits go on, and the caller stops at a point of its choosing
  // when PendingTermination() says a signal came (the command line).
  bool end_on_signal = true;
};

// Installs the services for the rest of the run (or the rest of a test).
void Install(Services services);
Services& Installed();

// Keyboard: the three keyboard services share one queue, so a key read half
// by one and half by another is never lost or doubled. Every call presents
// the screen first.
int ReadKey();          // blocking read of a full 16-bit code
bool KeyWaiting();      // test for a waiting key; does not take it
int ReadChar();         // character read: 0 then the scan code for keys without character
bool InsertOn();        // insert state; starts off, flips at every Ins key
void ResetKeyboard();   // empties the queue and clears the insert state (tests)

// Presents the screen, then waits ms milliseconds.
void DelayMs(int ms);
std::int64_t NowMs();
Date Today();

// Sounds a tone (hz 0 for silence) and returns after it.
void Tone(int hz, int ms);

// Work to be done on any way out of the program (the serial port's close,
// for one). Hooks run once, last added first.
void AddExitHook(void (*hook)());
void RunExitHooks();

// Ends the program with the given status: exit hooks, terminal restored.
[[noreturn]] void ExitProgram(int status);

// Every wait of the real services calls this: when an ending signal (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT) has come and the services end on one, the exit
// hooks run, the terminal is restored and the process ends by that signal.
// Nothing otherwise.
void EndIfSignalled();

// Presents the screen now (the blocking calls above do it themselves).
void Present();

}  // namespace kb::platform
