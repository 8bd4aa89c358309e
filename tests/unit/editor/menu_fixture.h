// The editing screen with its menu bar, driven through the main loop's
// one-key entry, for the menus and the dialogs opened from them.
#pragma once

#include <initializer_list>
#include <string>

#include "editor_fixture.h"
#include "platform/keycodes.h"
#include "shell/edit_loop.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb::test {

class MenuTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ShowMainMenu();
    data.JFlag = 1;
  }
  // A new set in another variant, with the menu bar.
  void StartIn(char variant) {
    Restart(variant, 1);
    ShowMainMenu();
  }
  // Keys through the main loop, one EditKey each; keys a dialog reads come
  // from the queue (Keys, Type).
  void Loop(std::initializer_list<int> keys) {
    for (int k : keys) EditKey(k);
  }
  // Runs the main loop on key while a dialog waits for more keys than were
  // queued: the dialog stays as it was shown at its last wait.
  void RunUntilItWaits(int key) { EXPECT_THROW(EditKey(key), platform::KeysExhausted); }
  static int Letter(char c) { return platform::CharKey(static_cast<unsigned char>(c)); }
  // The bar's colours in the current style.
  static uchar BarAttr() { return A(PlainStyle() ? ui.red : ui.black, ui.green); }
  static uchar MenuAttr() { return A(ui.black, ui.gray); }
  static uchar HotAttr(bool on_bar) { return A(ui.red, on_bar ? ui.green : ui.gray); }
};

}  // namespace kb::test
