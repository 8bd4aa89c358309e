// Time per key and bytes sent to the terminal for the grid's common keys and
// for opening and closing the tone picker, over a set with every channel
// programmed.
//
//   build-editor/tests/bench_editor
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>  // present_bytes.h uses std::exchange

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "editor/grid.h"
#include "model/program_data.h"
#include "support/headless.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "present_bytes.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace {

using kb::data;
namespace key = kb::key;

kb::platform::Headless hl;

void FullSet() {
  for (int k = 0; k < data.MaxChNo; ++k) {
    auto& ch = data.ChBuf[static_cast<std::size_t>(k)];
    ch.RxFStr = std::to_string(150 + k % 25) + ".0125";
    ch.TxFStr = std::to_string(150 + k % 25) + ".5000";
    ch.RxTKind = 1;
    ch.RxTNo = 13;
    ch.RxTStr = "CTCSS 100.0";
    ch.TxTKind = 2;
    ch.TxTNo = 1;
    ch.TxTStr = "DCS    +023";
  }
}

// A new set with every channel programmed, on the first cell.
void Fresh() {
  hl = kb::test::ResetAll();
  kb::SetColor();
  kb::NewFile(kb::kNewSetOfBand, kb::GetCurDirText());
  FullSet();
  kb::ShowChNo(6, 0, 8);
  kb::MarkJobCh();
  kb::MarkJobRng();
}

void Keys(std::initializer_list<int> keys) {
  for (int k : keys) kb::InputData(k);
}

// Enter on the receive tone: the picker opens and waits for its key, Esc
// closes it. The screen it waited with is the headless console's last one.
void OpenAndClosePicker() {
  hl.console->push(key::Esc);
  kb::InputData(key::Enter);
}

// One case: keys that lead to the starting cell, the key measured and how
// often in a row, keys that lead back to the start (not measured).
struct Case {
  const char* what;
  std::initializer_list<int> setup;
  int key;
  int repeat;
  std::initializer_list<int> reset;
};

double NanosPerKey(const Case& c, int rounds) {
  Fresh();
  Keys(c.setup);
  std::chrono::nanoseconds total{0};
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < c.repeat; ++n) kb::InputData(c.key);
    total += std::chrono::steady_clock::now() - start;
    Keys(c.reset);
  }
  return static_cast<double>(total.count()) / (static_cast<double>(rounds) * c.repeat);
}

// The real terminal gets one frame per key: the program presents the screen
// before it reads the next key.
double BytesPerKey(const Case& c) {
  Fresh();
  Keys(c.setup);
  kb::bench::PtyTerminal t;
  t.present(kb::platform::Video());
  std::size_t bytes = 0;
  for (int n = 0; n < c.repeat; ++n) {
    kb::InputData(c.key);
    bytes += t.present(kb::platform::Video()).size();
  }
  return static_cast<double>(bytes) / c.repeat;
}

}  // namespace

int main() {
  const Case cases[] = {
      {"Right in a frequency cell", {}, key::Right, 7, {key::Home}},
      {"Down without scrolling", {}, key::Down, 8, {key::CtrlHome}},
      {"Down with scrolling", {key::CtrlEnd}, key::Down, 90, {key::CtrlPgUp, key::CtrlEnd}},
      {"PgDn (page redraw)", {}, key::PgDn, 10, {key::CtrlPgUp}},
  };
  std::printf("%-30s %12s %10s\n", "", "time/key", "bytes/key");
  for (const Case& c : cases) {
    double ns = NanosPerKey(c, 200000 / c.repeat);
    std::printf("%-30s %9.3f us %10.0f\n", c.what, ns / 1000.0, BytesPerKey(c));
  }

  // The picker: Enter opens it, Esc closes it; two frames, the one that
  // shows it and the one that takes it away.
  Fresh();
  Keys({key::Tab});
  constexpr int kOpenings = 20000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kOpenings; ++i) OpenAndClosePicker();
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  kb::bench::PtyTerminal t;
  t.present(kb::platform::Video());
  OpenAndClosePicker();
  std::size_t open = t.present(hl.console->last).size();
  std::size_t close = t.present(kb::platform::Video()).size();
  double per_key = took.count() / kOpenings / 2;
  std::printf("%-30s %9.3f us %10zu\n", "Tone picker opened (Enter)", per_key, open);
  std::printf("%-30s %9.3f us %10zu\n", "Tone picker closed (Esc)", per_key, close);
  std::printf("(picker time: one Enter and one Esc, shared out evenly)\n");
  return 0;
}
