// What the menus cost on a real terminal: the bytes of the frame after a
// key, through the console on a pseudo-terminal, within their budgets (a
// bar move under 150 bytes, a switch to the next menu under 1.5 KB).
#include <gtest/gtest.h>

#include <string>

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "bench/present_bytes.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/edit_loop.h"
#include "shell/menu_bar.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

// The editing screen of a new set with its menu bar, the File menu open.
std::size_t BytesOfKeyInTheFileMenu(const char* term, int key) {
  test::ResetAll();
  SetColor();
  ShowMainMenu();
  NewFile(kNewSetOfBand, GetCurDirText());
  EditKey(key::F1);
  bench::PtyTerminal t(term);
  t.present(platform::Video());
  EditKey(key);
  return t.present(platform::Video()).size();
}

TEST(MenuBytes, BarMovesAndMenuSwitchesStayWithinTheirBudgets) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    EXPECT_LT(BytesOfKeyInTheFileMenu(term, key::Down), 150u);
    EXPECT_LT(BytesOfKeyInTheFileMenu(term, key::Right), 1500u);
  }
}

}  // namespace
}  // namespace kb
