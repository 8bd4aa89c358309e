// The console on a real terminal through ncursesw: presents the 80 x 25 cell
// screen (code page 437 in Unicode, PC colours, blinking, cursor shapes),
// centred in a larger window, with a notice in a smaller one, and turns the
// terminal's input into BIOS key codes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kb::platform {

struct TerminalSetup {
  std::FILE* out = stdout;
  std::FILE* in = stdin;
  std::string term;  // terminal type; empty: $TERM
  // The program's own terminal: signal handlers restore it and a change of
  // window size is noticed (InstallSignalHandlers first).
  bool own_terminal = true;
};

class TerminalConsole : public Console {
 public:
  // Opens the terminal; nullptr, with the reason in *error, when it cannot be
  // used (not a terminal, TERM unset or unknown, no cursor addressing).
  static std::unique_ptr<TerminalConsole> Open(const TerminalSetup& setup, std::string* error);
  ~TerminalConsole() override;

  void present(const ScreenImage& screen) override;
  // Keys typed while the size notice is shown are dropped. When the terminal
  // goes away the program ends (exit hooks first), status 129.
  int wait_key(int timeout_ms) override;
  void restore() override;

  // One audible bell.
  void bell();
  // The window size may have changed (for terminals that are not the
  // program's own, which get no SIGWINCH).
  void note_resize();

  struct Impl;

 private:
  explicit TerminalConsole(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kb::platform
