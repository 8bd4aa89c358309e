// Signals of the program's own terminal: whatever ends the process puts the
// terminal back first, and a change of window size wakes the key wait.
#pragma once

#include <string_view>

struct termios;

namespace kb::platform {

// Installs the handlers (before the terminal library is started, so that it
// leaves these signals to us):
// - SIGINT, SIGTERM, SIGHUP, SIGQUIT: noted, and the wake-up descriptor made
//   readable; a blocking call they interrupt is not restarted. The wait that
//   sees it ends the program on the main path (EndIfSignalled). A second one
//   before that happens restores the terminal in the handler and ends the
//   process at once;
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: terminal restored, then the
//   signal's default action (a core dump where enabled);
// - SIGWINCH: noted for the presenter, and the wake-up descriptor made readable;
// - SIGTSTP: refused. In raw mode the suspend key is a key like any other,
//   so only another process asks; ncurses' own handling would leave and
//   repaint the screen behind the presenter's back.
void InstallSignalHandlers();

// What restores the terminal from inside a signal handler: the bytes to write
// to fd and the terminal modes to put back on the input descriptor. Kept in
// fixed storage, used with async-signal-safe calls only.
void ArmTerminalRestore(int out_fd, std::string_view bytes, int in_fd, const termios& modes);
// The terminal was restored the ordinary way; the handlers leave it alone.
void DisarmTerminalRestore();

// A file that the handlers remove when a signal ends the process at once (a
// second ending signal, a fatal one): a save's temporary file, from just
// before it is made until it is renamed or removed. One at a time.
void ArmTemporaryFileRemoval(std::string_view path);
void DisarmTemporaryFileRemoval();

// A child process in a process group of its own (lp), which the handlers
// end with SIGKILL, group and all, when a signal ends the process at once.
// One at a time.
void ArmChildEnd(int pid);
void DisarmChildEnd();

// A descriptor that becomes readable when the window size changed or an
// ending signal came (-1 before InstallSignalHandlers); emptying it, the
// news kept for the tests below; and the test that takes the news of a
// resize.
int WakeFd();
void ClearWake();
bool TakeResize();

// The ending signal that came and has not been acted on; 0 for none.
int PendingTermination();
// Holds back further ending signals (while the program ends).
void BlockEndingSignals();
// Ends the process by sig with its default action, as if it had not been
// caught.
[[noreturn]] void DieBySignal(int sig);

}  // namespace kb::platform
