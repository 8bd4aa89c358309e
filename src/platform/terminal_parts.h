// What the console's halves share: its state on a real terminal. Only the
// terminal's own files include this.
#pragma once

#include <termios.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/frame_writer.h"
#include "platform/terminal.h"

#define NCURSES_NOMACROS 1
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace kb::platform {

struct RawKey {
  bool is_code;  // a function key code (KEY_*), else a character
  wint_t value;
};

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

  // terminal_input.cpp
  void set_up_input();
  void set_up_keys();
  bool read_key(RawKey& k);
  int decode(const RawKey& k);
  int decode_escape();
  bool sequence_input(bool begun, RawKey& k);
  void notice_key(int code);
  bool wait_input(int timeout_ms);
  [[noreturn]] void terminal_gone();

  // terminal_output.cpp
  void take_geometry();
  void check_resize();
  void draw_notice();
  void draw_changes();
  void write_out(const std::string& bytes);
};

}  // namespace kb::platform
