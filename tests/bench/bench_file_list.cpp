// Times the Open dialog over directories of 10 000 and 100 000 programming
// files on a temporary C: drive: the list built and first painted, the whole
// dialog opened and closed, and one Down key in the list. The list of 10 000
// is meant to take under 10 ms, that of 100 000 under 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shell/menu_commands.h"
#include "files/drives.h"
#include "files/file_dialogs.h"
#include "files/file_list.h"
#include "platform/keycodes.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace {

double Micros(const std::function<void()>& op) {
  auto start = std::chrono::steady_clock::now();
  op();
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// The median and the worst of runs of op.
struct Figures {
  double median, worst;
};
Figures Measure(int runs, const std::function<void()>& op) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) t.push_back(Micros(op));
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t.back()};
}

// One run of the dialog: Tab to the list, downs Down keys, Esc.
void Dialog(kb::platform::Headless& hl, int downs) {
  hl.console->keys.clear();
  hl.console->push(kb::key::Tab);
  for (int i = 0; i < downs; ++i) hl.console->push(kb::key::Down);
  hl.console->push(kb::key::Esc);
  kb::RunCommand(kb::LoadFile);
}

// The figures for one directory of n files.
bool Bench(int n) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kbbench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/CH%06d.RPD", i);
    std::ofstream(tmpl + name) << "x";
  }
  auto hl = kb::test::ResetAll();
  kb::SetColor();
  kb::MapDrive('C', tmpl);

  kb::filedlg.findname = "*.RPD";
  double first = Micros([] {
    kb::FindFile();
    kb::FileList(0, 0, 2);
  });
  if (kb::filedlg.COUNT < static_cast<unsigned>(n)) std::abort();
  const int runs = n > 20000 ? 20 : 50;
  auto list = Measure(runs, [] {
    kb::FindFile();
    kb::FileList(0, 0, 2);
  });
  auto open = Measure(runs, [&] { Dialog(hl, 0); });
  constexpr int kDowns = 20000;
  double downs = Micros([&] { Dialog(hl, kDowns); });
  double per_down = (downs - open.median) / kDowns;

  std::printf("directory of %d files\n", n);
  std::printf("FindFile plus first paint, first run:          %8.1f us\n", first);
  std::printf("FindFile plus first paint, median / worst:     %8.1f / %.1f us\n", list.median, list.worst);
  std::printf("whole dialog opened and closed, median / worst: %7.1f / %.1f us\n", open.median, open.worst);
  std::printf("one Down key in the list (mean of %d):       %8.3f us\n", kDowns, per_down);
  std::filesystem::remove_all(tmpl);
  return true;
}

}  // namespace

int main() {
  for (int n : {10000, 100000})
    if (!Bench(n)) return 1;
  return 0;
}
