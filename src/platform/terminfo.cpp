/*
 * Checks that a terminal type can be used, and turns capability strings into the bytes they send.
 * The probe loads its own description and then puts the previous current terminal back.
 */
#include "platform/terminfo.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kb::platform {
namespace {

// tputs passes its callback no context, so Append finds the output string here; it is set only
// during an expansion.
std::string* g_target = nullptr;

int Append(int c) {
  g_target->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool ProbeTerminal(const std::string& term, int fd, std::string* error) {
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(term.c_str(), fd, &status) != OK) {
    *error = status == 0 ? "unknown terminal type '" + term + "' (TERM)"
                         : "no terminal description database found";
    return false;
  }
  char* cup = tigetstr("cup");
  bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  // cup points into the description freed here, so it was tested first.
  del_curterm(cur_term);
  set_curterm(before);
  if (!addressable) {
    *error = "terminal type '" + term + "' cannot move the cursor";
    return false;
  }
  return true;
}

std::string ExpandCapability(const char* cap) {
  std::string out;
  if (cap == nullptr) return out;
  g_target = &out;
  tputs(cap, 1, Append);
  g_target = nullptr;
  return out;
}

}  // namespace kb::platform
