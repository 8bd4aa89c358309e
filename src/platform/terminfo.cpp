/*
 * Looks up capabilities in the terminal description that ncurses holds as current, and turns its
 * special return values into plain nullptr, 0 or false. The probe makes another description
 * current for a moment and then puts the earlier one back.
 */
#include "platform/terminfo.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kb::platform {
namespace {

// Where Append puts its bytes: tputs takes a plain function that can carry no state. Set only
// while ExpandCapability runs, so expansions must not overlap.
std::string* g_target = nullptr;

int Append(int c) {
  g_target->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool ProbeTerminal(const std::string& term, int fd, std::string* error) {
  TERMINAL* before = cur_term;
  int status = 0;
  // Given a status pointer, setupterm reports failure here instead of ending the program.
  if (setupterm(term.c_str(), fd, &status) != OK) {
    *error = status == 0 ? "unknown terminal type '" + term + "' (TERM)"
                         : "no terminal description database found";
    return false;
  }
  // Asked before del_curterm, since the lookup reads the current description.
  bool addressable = TerminfoString("cup") != nullptr;
  del_curterm(cur_term);
  set_curterm(before);
  if (!addressable) {
    *error = "terminal type '" + term + "' cannot move the cursor";
    return false;
  }
  return true;
}

const char* TerminfoString(const char* name) {
  char* s = tigetstr(name);
  // tigetstr returns -1 as a pointer for a name that is not a string capability.
  return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

int TerminfoNumber(const char* name) {
  int n = tigetnum(name);  // -1 absent or cancelled, -2 not a number
  return n < 0 ? 0 : n;
}

bool TerminfoFlag(const char* name) { return tigetflag(name) > 0; }

std::string ExpandCapability(const char* cap) {
  std::string out;
  if (cap == nullptr) return out;
  g_target = &out;
  tputs(cap, 1, Append);
  g_target = nullptr;
  return out;
}

}  // namespace kb::platform
