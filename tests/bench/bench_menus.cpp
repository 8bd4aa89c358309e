// Time per key and bytes sent to the terminal for the pull-down menus and
// the scan dialog: opening the File menu, moving its bar, Right to the next
// menu, a Channel options toggle, opening the scan dialog and Tab in it.
//
//   build/tests/bench_menus [--bytes]
//
// --bytes also prints each measured frame as it was sent (Esc as \e).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>  // present_bytes.h uses std::exchange

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "present_bytes.h"
#include "shell/edit_loop.h"
#include "shell/menu_bar.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "ui/screen.h"

namespace {

using kb::data;
namespace key = kb::key;

kb::platform::Headless hl;
bool g_show_bytes = false;

// The frame's bytes as sent, when asked for; returns their number.
std::size_t Sent(const char* what, const char* term, const std::string& bytes) {
  if (g_show_bytes) {
    std::string v;
    for (char c : bytes) v += c == '\033' ? std::string("\\e") : std::string(1, c);
    std::printf("%s, %s: %s\n", what, term, v.c_str());
  }
  return bytes.size();
}

// The editing screen of a new set with its menu bar, the grid active.
void Fresh() {
  hl = kb::test::ResetAll();
  kb::SetColor();
  kb::ShowMainMenu();
  kb::NewFile(kb::kNewSetOfBand, kb::GetCurDirText());
  data.ChBuf[0].RxFStr = "150.0125";
  data.ChBuf[0].TxFStr = "150.0125";
}

void Loop(std::initializer_list<int> keys) {
  for (int k : keys) kb::EditKey(k);
}

// One case: keys to the starting state, the key measured (with the keys a
// dialog it opens reads queued), keys back to the start (not measured).
struct Case {
  const char* what;
  std::initializer_list<int> setup;
  int key;
  std::initializer_list<int> queued;
  std::initializer_list<int> reset;
};

double MicrosPerKey(const Case& c, int rounds) {
  Fresh();
  Loop(c.setup);
  std::chrono::nanoseconds total{0};
  for (int i = 0; i < rounds; ++i) {
    for (int k : c.queued) hl.console->push(k);
    auto start = std::chrono::steady_clock::now();
    kb::EditKey(c.key);
    total += std::chrono::steady_clock::now() - start;
    Loop(c.reset);
  }
  return static_cast<double>(total.count()) / rounds / 1000.0;
}

// The bytes of the frame the terminal gets after the key: the screen the
// program presents before it reads its next key (inside a dialog the key
// opened, that is the dialog's first wait).
std::size_t BytesOfKey(const Case& c, const char* term) {
  Fresh();
  Loop(c.setup);
  kb::bench::PtyTerminal t(term);
  t.present(kb::platform::Video());
  for (int k : c.queued) hl.console->push(k);
  kb::EditKey(c.key);
  bool in_dialog = c.queued.size() > 0;
  return Sent(c.what, term, t.present(in_dialog ? hl.console->last : kb::platform::Video()));
}

// Tab in the scan dialog: the frame after the Tab against the dialog's
// first frame.
std::size_t BytesOfScanTab(const char* term) {
  auto frame_after = [](std::initializer_list<int> keys) {
    Fresh();
    kb::menu.SCur = 11;
    Loop({key::F2});
    for (int k : keys) hl.console->push(k);
    kb::EditKey(key::Enter);
    return hl.console->last;
  };
  kb::platform::ScreenImage opened = frame_after({key::Esc});
  kb::platform::ScreenImage tabbed = frame_after({key::Tab, key::Esc});
  kb::bench::PtyTerminal t(term);
  t.present(opened);
  return Sent("Tab in the scan dialog", term, t.present(tabbed));
}

double MicrosPerScanTab() {
  Fresh();
  kb::menu.SCur = 11;
  Loop({key::F2});
  constexpr int kTabs = 200000;
  for (int i = 0; i < kTabs; ++i) hl.console->push(key::Tab);
  hl.console->push(key::Esc);
  auto start = std::chrono::steady_clock::now();
  kb::EditKey(key::Enter);
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / kTabs;
}

}  // namespace

int main(int argc, char** argv) {
  g_show_bytes = argc > 1 && std::strcmp(argv[1], "--bytes") == 0;
  const Case cases[] = {
      {"File menu opened (F1)", {}, key::F1, {}, {key::Esc}},
      {"File menu bar moved (Down)", {key::F1}, key::Down, {}, {}},
      {"next menu (Right)", {key::F1}, key::Right, {}, {}},
      {"Channel options toggle", {key::F4, key::Down, key::Down}, key::Space, {}, {}},
      {"scan dialog opened (Enter)", {key::F2, key::End}, key::Enter, {key::Esc}, {}},
  };
  const char* terms[] = {"xterm-256color", "tmux-256color"};
  std::printf("%-30s %12s %16s %16s\n", "", "time/key", "bytes xterm", "bytes tmux");
  for (const Case& c : cases) {
    double us = MicrosPerKey(c, 20000);
    std::printf("%-30s %9.3f us %16zu %16zu\n", c.what, us, BytesOfKey(c, terms[0]),
                BytesOfKey(c, terms[1]));
  }
  std::printf("%-30s %9.3f us %16zu %16zu\n", "Tab in the scan dialog", MicrosPerScanTab(),
              BytesOfScanTab(terms[0]), BytesOfScanTab(terms[1]));
  std::printf("(scan dialog opened: one Enter and its Esc; 256-colour terminals, 80 x 25)\n");
  return 0;
}
