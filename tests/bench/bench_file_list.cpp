// Times the Open dialog over a directory of 10 000 programming files on a
// temporary C: drive: the list built and first painted, the whole dialog
// opened and closed, and one Down key in the list.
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

constexpr int kFiles = 10000;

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

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kbbench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/CH%05d.RPD", i);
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
  if (kb::filedlg.COUNT < static_cast<unsigned>(kFiles)) std::abort();
  auto list = Measure(50, [] {
    kb::FindFile();
    kb::FileList(0, 0, 2);
  });
  auto open = Measure(50, [&] { Dialog(hl, 0); });
  constexpr int kDowns = 20000;
  double downs = Micros([&] { Dialog(hl, kDowns); });
  double per_down = (downs - open.median) / kDowns;

  std::printf("directory of %d files\n", kFiles);
  std::printf("FindFile plus first paint, first run:          %8.1f us\n", first);
  std::printf("FindFile plus first paint, median / worst:     %8.1f / %.1f us\n", list.median, list.worst);
  std::printf("whole dialog opened and closed, median / worst: %7.1f / %.1f us\n", open.median, open.worst);
  std::printf("one Down key in the list (mean of %d):       %8.3f us\n", kDowns, per_down);
  std::filesystem::remove_all(tmpl);
  return 0;
}
