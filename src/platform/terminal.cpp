// The console opened and closed: the terminal set up for the two halves
// (terminal_input.cpp, terminal_output.cpp), and put back as it was.
#include "platform/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"
#include "platform/terminal_parts.h"
#include "platform/terminfo.h"

namespace kb::platform {
namespace {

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

}  // namespace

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
  impl->set_up_input();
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

}  // namespace kb::platform
